// SPDX-License-Identifier: Apache-2.0
// The dry run's unified diff.

#include <gtest/gtest.h>

#include <string>

#include "setup/files/text_diff.h"

namespace {

using ostrel::setup::LineDiff;

TEST(SetupTextDiff, OneHunkWithThreeLinesOfContext) {
  const struct {
    std::string_view before;
    std::string_view after;
    std::string_view hunk;  // after the two header lines
  } cases[] = {
      {"a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
      {"", "{\n}\n", "@@ -0,0 +1,2 @@\n+{\n+}\n"},
      {"x\ny\n", "", "@@ -1,2 +0,0 @@\n-x\n-y\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nnew\n5\n6\n7\n8\n9\n",
       "@@ -2,6 +2,7 @@\n 2\n 3\n 4\n+new\n 5\n 6\n 7\n"},
      {"same", "same", ""},
      {"x\n", "yx\n", "@@ -1,1 +1,1 @@\n-x\n+yx\n"},
      {"a\nb\n", "a\nb\nb\n", "@@ -1,2 +1,3 @@\n a\n b\n+b\n"},
      {"a\r\nb\r\n", "a\r\nc\r\nb\r\n", "@@ -1,2 +1,3 @@\n a\r\n+c\r\n b\r\n"},
      {"{}", "{\"a\":1}",
       "@@ -1,1 +1,1 @@\n-{}\n\\ No newline at end of file\n+{\"a\":1}\n"
       "\\ No newline at end of file\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineDiff(c.before, c.after, "old", "new"), "--- old\n+++ new\n" + std::string(c.hunk))
        << c.before;
  }
}

}  // namespace
