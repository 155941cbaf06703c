// SPDX-License-Identifier: Apache-2.0
#include "setup/hook_command.h"

#include <algorithm>
#include <cstddef>

#include "hook_client/arguments.h"
#include "text/ascii.h"

namespace ostrel::setup {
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

// A command line may replace the shell with the program.
constexpr std::string_view kExec = "exec";

// Where the program's word is: after "exec" when the line starts so.
std::size_t ProgramIndex(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == kExec ? 1 : 0;
}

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
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string HexEncode(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0f];
  }
  return out;
}

std::string BuildHookCommand(std::string_view hook_path, std::string_view agent,
                             std::string_view endpoint) {
  std::string command = ShellQuote(hook_path);
  command += " --agent ";
  command += ShellQuote(agent);
  if (IsShellSafe(endpoint)) {
    command += " --endpoint ";
    command += endpoint;
  } else {
    command += " --endpoint-hex ";
    command += HexEncode(endpoint);
  }
  return command;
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

std::string CommandProgram(std::string_view command) {
  const std::optional<std::vector<std::string>> words = SplitShellWords(command);
  if (!words) return {};
  const std::size_t first = ProgramIndex(*words);
  return first < words->size() ? (*words)[first] : std::string();
}

std::optional<HookCommandParts> ReadOurCommand(std::string_view command,
                                               std::string_view hook_path) {
  const std::optional<std::vector<std::string>> words = SplitShellWords(command);
  if (!words) return std::nullopt;
  const std::size_t first = ProgramIndex(*words);
  if (first >= words->size()) return std::nullopt;
  const std::string_view program = (*words)[first];
  const std::size_t slash = program.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? program : program.substr(slash + 1);
  if (base != kHookProgram && (hook_path.empty() || program != hook_path)) return std::nullopt;
  const std::vector<std::string_view> options(
      words->begin() + static_cast<std::ptrdiff_t>(first) + 1, words->end());
  if (options.size() % 2 != 0) return std::nullopt;
  for (std::size_t i = 0; i < options.size(); i += 2) {
    if (std::find(kHookOptions.begin(), kHookOptions.end(), options[i]) == kHookOptions.end()) {
      return std::nullopt;
    }
  }
  const Arguments arguments = ParseArguments(options);
  return HookCommandParts{std::string(program), arguments.endpoint};
}

}  // namespace ostrel::setup
