// SPDX-License-Identifier: Apache-2.0
#include "filters/escapes.h"

#include <array>
#include <utility>

namespace ostrel::filters {
namespace {

constexpr std::uint32_t kUtf8FirstLimits[] = {0x80,     0x800,     0x10000,
                                              0x200000, 0x4000000, 0x80000000};
// The marker bits of a sequence's first byte, by its length less one.
constexpr std::array<unsigned char, 6> kUtf8FirstMarks = {0x00, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc};

// The one-letter escapes that every style shares.
constexpr std::array<std::pair<char, char>, 9> kLetterEscapes = {{
    {'a', '\a'},
    {'b', '\b'},
    {'e', '\x1b'},
    {'E', '\x1b'},
    {'f', '\f'},
    {'n', '\n'},
    {'r', '\r'},
    {'t', '\t'},
    {'v', '\v'},
}};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to `max_digits` hex digits from the start of `text`: their count and value.
std::pair<std::size_t, std::uint32_t> ReadHex(std::string_view text, std::size_t max_digits) {
  std::size_t n = 0;
  std::uint32_t value = 0;
  while (n < max_digits && n < text.size() && HexValue(text[n]) >= 0) {
    value = value * 16 + static_cast<std::uint32_t>(HexValue(text[n]));
    ++n;
  }
  return {n, value};
}

Escape Byte(std::size_t consumed, std::uint32_t value) {
  return {consumed, std::string(1, static_cast<char>(value & 0xff)), false};
}

}  // namespace

std::string BashUtf8(std::uint32_t value) {
  std::size_t length = 0;
  while (length < std::size(kUtf8FirstLimits) && value >= kUtf8FirstLimits[length]) ++length;
  if (length == std::size(kUtf8FirstLimits)) return {};  // beyond 31 bits: nothing
  if (length == 0) return std::string(1, static_cast<char>(value));
  std::string out(length + 1, '\0');
  for (std::size_t k = length; k > 0; --k) {
    out[k] = static_cast<char>(0x80 | (value & 0x3f));
    value >>= 6;
  }
  out[0] = static_cast<char>(kUtf8FirstMarks[length] | value);
  return out;
}

Escape ReadEscape(std::string_view rest, EscapeStyle style) {
  if (rest.empty()) return {};
  const char c = rest[0];
  for (const auto& [letter, byte] : kLetterEscapes) {
    if (c == letter) return Byte(1, static_cast<unsigned char>(byte));
  }
  if (c == '\\') return Byte(1, '\\');
  if (IsOctal(c)) {
    // echo takes \0 and up to three more digits; printf's format \ and up
    // to three digits; %b both.
    std::size_t max_more = 2;
    if (style == EscapeStyle::kEcho) {
      if (c != '0') return {};
      max_more = 3;
    } else if (style == EscapeStyle::kPrintfArgument && c == '0') {
      max_more = 3;
    }
    std::uint32_t value = static_cast<std::uint32_t>(c - '0');
    std::size_t n = 1;
    while (n <= max_more && n < rest.size() && IsOctal(rest[n])) {
      value = value * 8 + static_cast<std::uint32_t>(rest[n] - '0');
      ++n;
    }
    return Byte(n, value);
  }
  if (c == 'x') {
    const auto [digits, value] = ReadHex(rest.substr(1), 2);
    if (digits == 0) return {};
    return Byte(1 + digits, value);
  }
  if (c == 'u' || c == 'U') {
    const auto [digits, value] = ReadHex(rest.substr(1), c == 'u' ? 4 : 8);
    if (digits == 0) return {};
    return {1 + digits, BashUtf8(value), false};
  }
  if (c == '\'' || c == '"' || c == '?') {
    if (style == EscapeStyle::kPrintfFormat) return Byte(1, static_cast<unsigned char>(c));
    return {};
  }
  if (c == 'c' && style != EscapeStyle::kPrintfFormat) return {1, {}, true};
  return {};
}

}  // namespace ostrel::filters
