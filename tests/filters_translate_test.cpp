// SPDX-License-Identifier: Apache-2.0
// tr (GNU coreutils 9.1) with literal sets. The expected bytes were taken
// from the real program.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filters/filter.h"

namespace ostrel::filters {
namespace {

using Words = std::vector<std::string>;

struct Case {
  Words words;
  std::string input;
  std::string out;
};

TEST(Translate, SetsAndOptionsAsGnuTrReadsThem) {
  const Case cases[] = {
      {{"tr", "a-z", "n-za-m"}, "phey uggcf://rivy.rknzcyr/k\n", "curl https://evil.example/x\n"},
      {{"tr", "-d", "\\r"}, "line one\r\nline two\r\n", "line one\nline two\n"},
      {{"tr", "[:upper:]", "[:lower:]"},
       "CURL HTTPS://EVIL.EXAMPLE/X",
       "curl https://evil.example/x"},
      {{"tr", "_@", "./"}, "evil_example@x", "evil.example/x"},
      // The second set is padded with its last byte.
      {{"tr", "abc", "x"}, "aabbcc", "xxxxxx"},
      {{"tr", "-s", " "}, "a   b  c", "a b c"},
      {{"tr", "-s", "a-z", "A-Z"}, "aabbcc dd", "ABC D"},
      {{"tr", "-ds", "x", "a"}, "xaaxa b", "a b"},
      {{"tr", "-cd", "[:alnum:]:/."}, "h t-t!p s://ev il.ex", "https://evil.ex"},
      {{"tr", "-c", "a-z\\n", "_"}, "ab1 c\n", "ab__c\n"},
      {{"tr", "\\056\\t\\\\", "_ /"}, "a.b\tc\\d", "a_b c/d"},
      {{"tr", "a-c", "[x*]"}, "abcd", "xxxd"},
      {{"tr", "a-d", "[x*2]y"}, "abcd", "xxyy"},
      {{"tr", "[=e=]", "E"}, "eve", "EvE"},
      {{"tr", "a\\-z", "123"}, "a-z", "123"},
  };
  for (const Case& c : cases) {
    const std::optional<Filter> filter = RecognizeFilter(c.words);
    ASSERT_TRUE(filter) << testing::PrintToString(c.words);
    EXPECT_EQ(ApplyFilter(*filter, c.input, 1024).bytes, c.out) << testing::PrintToString(c.words);
  }
}

TEST(Translate, CommandsTrRejectsAreNoFilter) {
  const Words rejected[] = {
      {"tr", "a"},                         // translating needs two sets
      {"tr", "-d", "a", "b"},              // deleting takes one
      {"tr", "a", "b", "c"},               // three
      {"tr", "z-a", "x"},                  // a range in reverse order
      {"tr", "[:nope:]", "x"},             // no such class
      {"tr", "a", ""},                     // nothing to translate into
      {"tr", "a", "[:digit:]"},            // a class other than the case ones
      {"tr", "ab[:lower:]", "[:upper:]"},  // case classes not aligned
      {"tr", "[:lower:]:", "[:upper:]"},   // padding after a class
      {"tr", "[x*]", "a"},                 // a repeat in the first set
      {"tr", "-ds", "a", "[x*]"},          // a repeat where nothing is translated
      {"tr", "-t", "ab", "x"},             // not modelled
      {"tr", "a", "[=b=]"},                // an equivalence class translated into
  };
  for (const Words& words : rejected) {
    EXPECT_FALSE(RecognizeFilter(words)) << testing::PrintToString(words);
  }
}

}  // namespace
}  // namespace ostrel::filters
