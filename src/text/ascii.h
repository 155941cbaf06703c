// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TEXT_ASCII_H_
#define OSTREL_TEXT_ASCII_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Byte tests and conversions for ASCII text, independent of the C locale.
namespace ostrel::ascii {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }

// A byte of the 7-bit ASCII range; every byte of a multi-byte UTF-8 character is outside it.
constexpr bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// "A" to "Z" lower-cased, every other byte unchanged. Free of branches, so
// that lower-casing a whole string vectorizes.
constexpr char Lower(char c) {
  const bool upper = static_cast<unsigned char>(c - 'A') < 26;
  return static_cast<char>(c + (upper ? 'a' - 'A' : 0));
}

// Whether the texts are equal but for the letter case of A-Z.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The ASCII blanks that C's isspace() and JavaScript's trim() see.
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// The text without the bytes of `blanks` at its start and its end.
constexpr std::string_view Trimmed(std::string_view text, std::string_view blanks = kBlanks) {
  const std::size_t start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// A byte that continues a UTF-8 sequence (10xxxxxx).
constexpr bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The value of one hex digit of either letter case, or no value.
constexpr std::optional<unsigned> HexDigitValue(char c) {
  if (IsDigit(c)) return static_cast<unsigned>(c - '0');
  const char lower = Lower(c);
  if (lower >= 'a' && lower <= 'f') return static_cast<unsigned>(lower - 'a' + 10);
  return std::nullopt;
}

// The lower-case hex digits, by value.
inline constexpr std::string_view kHexDigits = "0123456789abcdef";

// Appends the byte as two lower-case hex digits.
inline void AppendHexByte(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0f];
}

}  // namespace ostrel::ascii

#endif  // OSTREL_TEXT_ASCII_H_
