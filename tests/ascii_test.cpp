// SPDX-License-Identifier: Apache-2.0
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ostrel::ascii {
namespace {

constexpr int kByteValues = 256;

TEST(Ascii, LowerChangesOnlyCapitalLetters) {
  for (int i = 0; i < kByteValues; ++i) {
    const char c = static_cast<char>(i);
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    EXPECT_EQ(Lower(c), expected) << i;
  }
}

TEST(Ascii, HexDigitValueOfEveryByte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
  for (int i = 0; i < kByteValues; ++i) {
    const char c = static_cast<char>(i);
    std::size_t expected = kDigits.find(c);
    if (expected == std::string_view::npos) expected = kUpperDigits.find(c);
    if (expected == std::string_view::npos) {
      EXPECT_FALSE(HexDigitValue(c).has_value()) << i;
    } else {
      EXPECT_EQ(HexDigitValue(c), expected) << i;
    }
  }
}

TEST(Ascii, ByteKinds) {
  EXPECT_TRUE(IsDigit('0') && IsDigit('9') && !IsDigit('/') && !IsDigit(':'));
  EXPECT_TRUE(IsLetter('a') && IsLetter('Z') && !IsLetter('@') && !IsLetter('[') && !IsLetter('{'));
  EXPECT_TRUE(IsAscii('\x7f') && !IsAscii('\x80'));
  // "é" is C3 A9: a lead byte, then a continuation byte.
  EXPECT_FALSE(IsContinuationByte('\xc3'));
  EXPECT_TRUE(IsContinuationByte('\xa9') && IsContinuationByte('\x80') &&
              IsContinuationByte('\xbf'));
  EXPECT_FALSE(IsContinuationByte('a') || IsContinuationByte('\xc0'));
}

TEST(Ascii, TrimmedTakesOffOnlyTheBlanksAtTheEnds) {
  const struct {
    std::string_view text;
    std::string_view blanks;
    std::string_view trimmed;
  } cases[] = {
      {" \t\n\v\f\rvalue\r\n", kBlanks, "value"},
      {"  two words ", kBlanks, "two words"},
      {" \t\r\n", kBlanks, ""},
      {"", kBlanks, ""},
      {"\nvalue\n", " \t", "\nvalue\n"},
      {"\t a\tb \r", " \t\r", "a\tb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trimmed(c.text, c.blanks), c.trimmed) << c.text;
  }
  static_assert(Trimmed(" x ") == "x");
}

}  // namespace
}  // namespace ostrel::ascii
