// SPDX-License-Identifier: Apache-2.0
// The dry run's before/after listing.

#include <gtest/gtest.h>

#include "setup/text_diff.h"

namespace {

using ostrel::setup::LineDiff;

TEST(SetupTextDiff, MarksEveryLineOfBothTexts) {
  const struct {
    std::string_view before;
    std::string_view after;
    std::string_view listing;  // after the two header lines
  } cases[] = {
      {"a\nb\nc\n", "a\nB\nc\n", " a\n-b\n+B\n c\n"},
      {"", "{\n}\n", "+{\n+}\n"},
      {"x\ny\n", "", "-x\n-y\n"},
      {"a\nb\n", "a\nnew\nb\n", " a\n+new\n b\n"},
      {"same", "same", " same\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDiff(c.before, c.after, "old", "new"),
              "--- old\n+++ new\n" + std::string(c.listing))
        << c.before;
  }
}

}  // namespace
