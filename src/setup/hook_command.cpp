// SPDX-License-Identifier: Apache-2.0
#include "setup/hook_command.h"

#include <array>
#include <cstddef>

#include "protocol/hex_decode.h"
#include "text/ascii.h"

namespace ostrel::setup {
namespace {

// Punctuation that is safe in an unquoted shell word anywhere in it.
constexpr std::string_view kSafePunctuation = "_./+-";

// Bytes that end or start the program name inside a command line.
constexpr std::string_view kNameBoundary = " \t\n'\"/";

constexpr std::string_view kExec = "exec";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

struct EndpointOption {
  std::string_view name;
  bool hex;
};

constexpr std::array<EndpointOption, 2> kEndpointOptions = {{
    {"--endpoint", false},
    {"--endpoint-hex", true},
}};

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

bool NamesOurHook(std::string_view command) {
  for (std::size_t at = command.find(kHookProgram); at != std::string_view::npos;
       at = command.find(kHookProgram, at + 1)) {
    const std::size_t end = at + kHookProgram.size();
    const bool starts = at == 0 || kNameBoundary.find(command[at - 1]) != std::string_view::npos;
    const bool ends =
        end == command.size() ||
        (kNameBoundary.find(command[end]) != std::string_view::npos && command[end] != '/');
    if (starts && ends) return true;
  }
  return false;
}

std::optional<std::vector<std::string>> SplitShellWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (IsBlank(c)) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word += command.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < command.size() && command[j] != '"'; ++j) {
        if (command[j] == '\\' && j + 1 < command.size()) ++j;
        word += command[j];
      }
      if (j == command.size()) return std::nullopt;
      i = j;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::optional<HookCommandParts> ParseHookCommand(std::string_view command) {
  const std::optional<std::vector<std::string>> words = SplitShellWords(command);
  if (!words || words->empty()) return std::nullopt;
  std::size_t first = 0;
  if ((*words)[0] == kExec && words->size() > 1) first = 1;
  HookCommandParts parts;
  parts.program = (*words)[first];
  for (std::size_t i = first + 1; i + 1 < words->size(); ++i) {
    for (const EndpointOption& option : kEndpointOptions) {
      if ((*words)[i] != option.name) continue;
      const std::string& value = (*words)[i + 1];
      parts.endpoint = option.hex ? protocol::HexDecode(value) : value;
    }
  }
  return parts;
}

}  // namespace ostrel::setup
