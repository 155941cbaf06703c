// SPDX-License-Identifier: Apache-2.0
#include "filters/shell_quote.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "filters/wide_characters.h"

namespace ostrel::filters {
namespace {

// The bytes a backslash quotes: blanks, line breaks and the shell's
// operators, quotes, expansion and pattern characters.
constexpr std::string_view kBackslashed = "\t\n !\"$&'()*,;<>?[\\]^`{|}";
// The escapes of $'…', by the byte they stand for.
constexpr std::array<std::pair<char, char>, 10> kAnsiEscapes = {{
    {'\x1b', 'E'},
    {'\a', 'a'},
    {'\v', 'v'},
    {'\b', 'b'},
    {'\f', 'f'},
    {'\n', 'n'},
    {'\r', 'r'},
    {'\t', 't'},
    {'\\', '\\'},
    {'\'', '\''},
}};

bool PrintsAscii(unsigned char c) { return c >= 0x20 && c < 0x7f; }

// Whether a character past ASCII prints, as the C library's UTF-8 locale
// classes it: not the C1 controls, nothing past Unicode's range.
bool PrintsWide(std::uint32_t value) {
  constexpr std::uint32_t kLastC1Control = 0x9f;
  constexpr std::uint32_t kLastUnicode = 0x10ffff;
  return value > kLastC1Control && value <= kLastUnicode;
}

bool NeedsAnsiQuotes(std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      if (!PrintsAscii(c)) return true;
      ++i;
      continue;
    }
    const WideCharacter character = ReadWideCharacter(word.substr(i));
    if (character.length == 0 || !PrintsWide(character.value)) return true;
    i += character.length;
  }
  return false;
}

std::string AnsiQuoted(std::string_view word) {
  std::string out = "$'";
  for (std::size_t i = 0; i < word.size();) {
    const char c = word[i];
    bool escaped = false;
    for (const auto& [byte, letter] : kAnsiEscapes) {
      if (c == byte) {
        out += '\\';
        out += letter;
        escaped = true;
      }
    }
    if (escaped) {
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    const WideCharacter character =
        byte < 0x80 ? WideCharacter{1, byte} : ReadWideCharacter(word.substr(i));
    const bool prints =
        byte < 0x80 ? PrintsAscii(byte) : character.length > 0 && PrintsWide(character.value);
    if (!prints) {
      out += '\\';
      out += static_cast<char>('0' + ((byte >> 6) & 7));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
      ++i;
      continue;
    }
    out += word.substr(i, character.length);
    i += character.length;
  }
  out += '\'';
  return out;
}

std::string BackslashQuoted(std::string_view word) {
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool special = kBackslashed.find(c) != std::string_view::npos;
    const bool comment = c == '#' && i == 0;
    // A tilde that would expand: at the start, or after ':' or '='.
    const bool tilde = c == '~' && (i == 0 || word[i - 1] == ':' || word[i - 1] == '=');
    if (special || comment || tilde) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string BashQuoted(std::string_view word) {
  if (word.empty()) return "''";
  if (NeedsAnsiQuotes(word)) return AnsiQuoted(word);
  return BackslashQuoted(word);
}

}  // namespace ostrel::filters
