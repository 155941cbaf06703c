// SPDX-License-Identifier: Apache-2.0
#include "cmdline/hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::cmdline {
namespace {

using namespace std::literals;

TEST(HexDecode, DecodesEitherLetterCase) {
  struct Case {
    std::string_view text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},       {"2f746d70", "/tmp"}, {"2F746D70", "/tmp"}, {"2f746D70", "/tmp"},
      {"aF", "\xaf"}, {"0000", "\0\0"s},    {"ff00", "\xff\0"s},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> decoded = HexDecode(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(HexDecode, RejectsTextThatIsNotHex) {
  const std::string_view cases[] = {
      "2f746d7",   // odd length
      "0",         // odd length
      "2g",        // not a digit
      "2f 7",      // space
      "\xc3\xa9",  // non-ASCII
      "0\x00"sv,   // NUL byte
      "0x2f",      // prefix
  };
  for (std::string_view text : cases) {
    EXPECT_FALSE(HexDecode(text).has_value()) << text;
  }
}

// Every byte value survives the round trip, written in lower case.
TEST(HexEncode, IsUndoneByHexDecode) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  const std::string hex = HexEncode(every_byte);
  EXPECT_EQ(hex.substr(0, 8), "00010203");
  EXPECT_EQ(hex.substr(hex.size() - 4), "feff");
  EXPECT_EQ(HexDecode(hex), every_byte);
  EXPECT_EQ(HexEncode(""), "");
}

}  // namespace
}  // namespace ostrel::cmdline
