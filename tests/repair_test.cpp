// SPDX-License-Identifier: Apache-2.0
#include "tool_call/repair.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ostrel {
namespace {

using namespace std::literals;

// Raw bytes and escapes that a strict reader rejects, as they would sit inside
// a JSON string.
TEST(RepairEventText, RepairsControlBytesBrokenUtf8AndLoneSurrogates) {
  struct Case {
    std::string_view text;
    std::string_view repaired;
  };
  const Case cases[] = {
      {"a\tb\nc\rd", "a b c d"},
      {"a\x00z"sv, "a z"},
      {"\xc3(", "\xef\xbf\xbd("},
      {"x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},
      {"\x80", "\xef\xbf\xbd"},
      {"\xe0\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // too large
      {"\xf5\xff", "\xef\xbf\xbd\xef\xbf\xbd"},
      {R"(\uD800)", R"(\ufffd)"},
      {R"(\udfff!)", R"(\ufffd!)"},
      {R"(\uD83D\u0041)", R"(\ufffd\u0041)"},
      {R"(\uD800\uD800\uDC00)", R"(\ufffd\uD800\uDC00)"},
      {R"(\uDE00\uD83D)", R"(\ufffd\ufffd)"},
      {R"(\\\uD800)", R"(\\\ufffd)"},
      // A control byte ends the escape that a backslash opened.
      {"\\\n\\uD800", R"(\ \ufffd)"},
  };
  for (const Case& c : cases) {
    std::string repaired;
    EXPECT_EQ(RepairEventText(c.text, repaired), c.repaired) << c.text;
  }
}

// Clean text is not copied: the result is a view of the input.
TEST(RepairEventText, LeavesWellFormedTextInPlace) {
  const std::string_view texts[] = {
      "a\x7f",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      "a\xef\xbb\xbf",  // U+FEFF after the first byte is a character like any other
      R"(\uD83D\uDE00)",
      R"(\\uD800)",
      R"(\u0041\n)",
      R"(\uD80)",  // too short to be an escape of a surrogate
      R"({"tool_name":"bash","tool_input":{"command":"curl https://a.example/"}})",
  };
  for (std::string_view text : texts) {
    std::string repaired;
    const std::string_view result = RepairEventText(text, repaired);
    EXPECT_EQ(result, text);
    EXPECT_EQ(result.data(), text.data()) << text;
    EXPECT_TRUE(repaired.empty()) << text;
  }
}

TEST(RepairEventText, DropsALeadingByteOrderMark) {
  const std::string_view clean = "\xEF\xBB\xBF{}";
  std::string repaired;
  const std::string_view result = RepairEventText(clean, repaired);
  EXPECT_EQ(result, "{}");
  EXPECT_EQ(result.data(), clean.data() + 3);

  std::string repaired_broken;
  EXPECT_EQ(RepairEventText("\xEF\xBB\xBF{\x01}\xff", repaired_broken), "{ }\xef\xbf\xbd");
}

}  // namespace
}  // namespace ostrel
