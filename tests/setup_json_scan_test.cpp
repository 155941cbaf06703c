// SPDX-License-Identifier: Apache-2.0
// The JSON scanner: what it accepts as JavaScript's reader does, what it
// refuses, the spans it finds and the strings it decodes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "setup/json/scan.h"

namespace {

using ostrel::setup::ArrayElements;
using ostrel::setup::DecodeJsonString;
using ostrel::setup::JsonKind;
using ostrel::setup::JsonSyntax;
using ostrel::setup::kMaxJsonDepth;
using ostrel::setup::ObjectMembers;
using ostrel::setup::QuoteJsonString;
using ostrel::setup::ScanJson;

constexpr JsonSyntax kStrict{};
constexpr JsonSyntax kCommented{.comments = true};

std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(SetupJsonText, ScansWhatJavaScriptReadsAndRefusesTheRest) {
  const struct {
    std::string text;
    JsonSyntax syntax;
    std::string_view problem;  // empty when accepted
  } cases[] = {
      {R"({"n":[1e400,-0,1.10,18446744073709551617,1E+2],"s":"\ud800\/\u00e9"})", kStrict, ""},
      {"\xef\xbb\xbf {} \r\n", kStrict, ""},
      {"", kStrict, ""},
      {"{\"a\":1} // note\n", kCommented, ""},
      {"/* a */ {\"a\" /* b */ : [1, // c\n 2]}", kCommented, ""},
      {"{\"a\":1} // note\n", kStrict, "holds comments"},
      {"{\"a\":1 /* open", kCommented, "is not valid JSON"},
      {"{\"a\":[1,]}", kCommented, "is not valid JSON"},
      {"{\"a\":01}", kStrict, "is not valid JSON"},
      {"{\"a\":1.}", kStrict, "is not valid JSON"},
      {"{\"a\":\"\t\"}", kStrict, "is not valid JSON"},
      {"{\"a\":\"\\x\"}", kStrict, "is not valid JSON"},
      {"{\"a\":\"\\u12\"}", kStrict, "is not valid JSON"},
      {"{\"a\":tru}", kStrict, "is not valid JSON"},
      {"{\"a\":1}{}", kStrict, "is not valid JSON"},
      {"{\"a\":[", kStrict, "is not valid JSON"},
      {std::string("{}\0", 3), kStrict, "holds a NUL byte"},
      {"\xfe\xff\0{", kStrict, "is encoded in UTF-16, not UTF-8"},
      {"{\"a\":\"\xc0\xaf\"}", kStrict, "is not valid UTF-8"},
      {"{\"a\":\"\xf4\x90\x80\x80\"}", kStrict, "is not valid UTF-8"},
      {"{\"a\":\"\xe2\x82\"}", kStrict, "is not valid UTF-8"},
      {Nested(kMaxJsonDepth), kStrict, ""},
      {Nested(kMaxJsonDepth + 1), kStrict, "nests deeper than 512 levels"},
      {Nested(1000000), kStrict, "nests deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    const auto scanned = ScanJson(c.text, c.syntax);
    EXPECT_EQ(scanned.problem, c.problem) << c.text.substr(0, 60);
    EXPECT_EQ(scanned.root.has_value(),
              c.problem.empty() && c.text.find_first_of("{[") != std::string::npos)
        << c.text.substr(0, 60);
  }
}

TEST(SetupJsonText, FindsMembersAndElementsWithTheirSpans) {
  const std::string text = "\xef\xbb\xbf{ \"a\" : [1, {\"b\":null}] , \"a\":\"x\" }";
  const auto scanned = ScanJson(text, kStrict);
  ASSERT_TRUE(scanned.root.has_value());
  EXPECT_EQ(scanned.start, 3U);
  const auto members = ObjectMembers(scanned, *scanned.root);
  ASSERT_EQ(members.size(), 2U);
  EXPECT_EQ(members[0].name, "a");
  EXPECT_EQ(text.substr(members[0].key.begin, members[0].key.end - members[0].key.begin), "\"a\"");
  EXPECT_EQ(members[0].value.kind, JsonKind::kArray);
  const auto elements = ArrayElements(scanned, members[0].value);
  ASSERT_EQ(elements.size(), 2U);
  EXPECT_EQ(text.substr(elements[1].span.begin, elements[1].span.end - elements[1].span.begin),
            "{\"b\":null}");
  EXPECT_EQ(members[1].value.kind, JsonKind::kString);
  const auto blank = ScanJson("[ ]", kStrict);
  EXPECT_TRUE(ArrayElements(blank, blank.root.value()).empty());
}

TEST(SetupJsonText, DecodesAndQuotesStrings) {
  EXPECT_EQ(DecodeJsonString(R"("a\"\\\/\n\u00e9\ud83d\ude00")"),
            "a\"\\/\n\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(DecodeJsonString(R"("\ud800x")"), "\xef\xbf\xbdx");
  EXPECT_EQ(QuoteJsonString("a\"b\\c\n\x01/\xc3\xa9"), R"("a\"b\\c\n\u0001/é")");
}

}  // namespace
