// SPDX-License-Identifier: Apache-2.0
// bash's builtin echo, xpg_echo off.
#include <string>
#include <string_view>
#include <vector>

#include "filters/escapes.h"
#include "filters/print.h"

namespace ostrel::filters {
namespace {

constexpr std::string_view kEchoOptions = "neE";

// A word is an option when it is "-" and one or more option letters.
bool IsEchoOption(std::string_view word) {
  return word.size() > 1 && word[0] == '-' &&
         word.find_first_not_of(kEchoOptions, 1) == std::string_view::npos;
}

// bash sees each word as a C string: it ends at its first NUL.
std::string_view AsCString(const std::string& word) { return std::string_view(word.c_str()); }

}  // namespace

std::string EchoOutput(const std::vector<std::string>& args) {
  bool newline = true;
  bool escapes = false;
  std::size_t k = 0;
  for (; k < args.size() && IsEchoOption(args[k]); ++k) {
    for (const char option : std::string_view(args[k]).substr(1)) {
      if (option == 'n') newline = false;
      if (option == 'e') escapes = true;
      if (option == 'E') escapes = false;
    }
  }
  std::string out;
  for (std::size_t first = k; k < args.size(); ++k) {
    if (k > first) out += ' ';
    const std::string_view word = AsCString(args[k]);
    if (!escapes) {
      out += word;
      continue;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '\\') {
        out += word[i];
        continue;
      }
      const Escape escape = ReadEscape(word.substr(i + 1), EscapeStyle::kEcho);
      if (escape.stop) return out;
      if (escape.consumed == 0) {
        out += '\\';
        continue;
      }
      out += escape.bytes;
      i += escape.consumed;
    }
  }
  if (newline) out += '\n';
  return out;
}

}  // namespace ostrel::filters
