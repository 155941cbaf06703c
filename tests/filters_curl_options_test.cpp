// SPDX-License-Identifier: Apache-2.0
// The lookup of curl's options by long name and by letter, as curl 7.88
// matches them.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "filters/curl_options.h"

namespace ostrel::filters {
namespace {

struct LongCase {
  std::string_view given;
  std::string_view found;  // empty: none
  bool negated = false;
};

TEST(CurlOptionsTest, FindsLongNamesAsCurlMatchesThem) {
  const std::vector<LongCase> cases = {
      {"output", "output"},
      {"OUTPUT", "output"},
      {"user-ag", "user-agent"},  // the one option the prefix begins
      {"no-globoff", "globoff", true},
      {"no-glob", ""},  // a "no-" name only as a whole
      {"out", ""},      // ambiguous: output, output-dir
      {"frobnicate", ""},
      {"", ""},
  };
  for (const LongCase& test : cases) {
    bool negated = false;
    const CurlOption* option = FindLongCurlOption(test.given, negated);
    EXPECT_EQ(option == nullptr ? std::string_view() : option->name, test.found) << test.given;
    if (option != nullptr) {
      EXPECT_EQ(negated, test.negated) << test.given;
    }
  }
}

TEST(CurlOptionsTest, FindsLettersWithWhetherTheyTakeAValue) {
  ASSERT_NE(FindShortCurlOption('o'), nullptr);
  EXPECT_EQ(FindShortCurlOption('o')->name, "output");
  EXPECT_TRUE(FindShortCurlOption('o')->takes_value);
  ASSERT_NE(FindShortCurlOption('s'), nullptr);
  EXPECT_FALSE(FindShortCurlOption('s')->takes_value);
  EXPECT_EQ(FindShortCurlOption(kNoLetter), nullptr);
  EXPECT_EQ(FindShortCurlOption('~'), nullptr);
}

}  // namespace
}  // namespace ostrel::filters
