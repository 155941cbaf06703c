// SPDX-License-Identifier: Apache-2.0
#include "cmdline/shell_words.h"

#include <cstddef>

#include "shell/quote.h"
#include "text/ascii.h"

namespace ostrel::cmdline {
namespace {

// Punctuation that is safe in an unquoted shell word anywhere in it.
constexpr std::string_view kSafePunctuation = "_./+-";

// Bytes that make a shell read a line as more than plain words when they
// stand outside quotes: operators, expansions, globs, comments, line breaks.
constexpr std::string_view kShellSyntax = ";&|<>()$`*?[]~#{}!\n";
// Inside double quotes, expansions still happen.
constexpr std::string_view kLiveInDoubleQuotes = "$`";
// The bytes a backslash escapes inside double quotes.
constexpr std::string_view kEscapedInDoubleQuotes = "$`\"\\\n";

}  // namespace

bool IsShellSafe(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!ascii::IsLetterOrDigit(c) && kSafePunctuation.find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

std::string ShellQuote(std::string_view text) {
  if (IsShellSafe(text)) return std::string(text);
  return shell::SingleQuote(text);
}

std::optional<std::vector<std::string>> SplitShellWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    if (kShellSyntax.find(c) != std::string_view::npos) return std::nullopt;
    in_word = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word += command.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < command.size() && command[j] != '"'; ++j) {
        if (kLiveInDoubleQuotes.find(command[j]) != std::string_view::npos) return std::nullopt;
        if (command[j] == '\\' && j + 1 < command.size() &&
            kEscapedInDoubleQuotes.find(command[j + 1]) != std::string_view::npos) {
          ++j;
        }
        word += command[j];
      }
      if (j == command.size()) return std::nullopt;
      i = j;
    } else if (c == '\\' && i + 1 < command.size()) {
      if (command[i + 1] == '\n') return std::nullopt;
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace ostrel::cmdline
