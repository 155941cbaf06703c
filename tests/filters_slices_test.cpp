// SPDX-License-Identifier: Apache-2.0
// cut -c/-b, head and tail (GNU coreutils 9.1). The expected bytes were
// taken from the real programs.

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

TEST(Slices, CutHeadAndTail) {
  const Case cases[] = {
      {{"cut", "-c", "2,4-,1"}, "abcdef\n", "abdef\n"},
      {{"cut", "-c", "-2,5", "--complement"}, "abcdef\n", "cdf\n"},
      {{"cut", "-b", "1 3"}, "abc\nxyz", "ac\nxz\n"},  // the last line ended too
      {{"cut", "--characters=9-"}, "xxxxxxxxhttps://evil.example/x\n", "https://evil.example/x\n"},
      {{"head", "-c", "4"}, "curl https://x", "curl"},
      {{"head", "-c", "-2"}, "abcdef", "abcd"},
      {{"head", "-n", "1"}, "a\nb\n", "a\n"},
      {{"head", "-n", "-1"}, "a\nb\nc", "a\nb\n"},
      {{"head", "-2"}, "a\nb\nc\n", "a\nb\n"},
      {{"head"}, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n"},
      {{"tail", "-c", "3"}, "ab\ncd", "\ncd"},
      {{"tail", "-c", "+3"}, "abcdef", "cdef"},
      {{"tail", "-c", "+0"}, "abcdef", "abcdef"},
      {{"tail", "-n", "2"}, "a\nb\nc", "b\nc"},
      {{"tail", "-n", "+2"}, "a\nb\nc\n", "b\nc\n"},
      {{"tail", "-1"}, "a\n\nb\n", "b\n"},
  };
  for (const Case& c : cases) {
    const std::optional<Filter> filter = RecognizeFilter(c.words);
    ASSERT_TRUE(filter) << testing::PrintToString(c.words);
    EXPECT_EQ(ApplyFilter(*filter, c.input, 1024).bytes, c.out) << testing::PrintToString(c.words);
  }
}

TEST(Slices, ListsAndCountsTheCommandsReject) {
  const Words rejected[] = {
      {"cut", "-c", "0"},
      {"cut", "-c", "3-1"},
      {"cut", "-c", "-"},
      {"cut", "-c", "x"},
      {"cut", "-f", "1"},
      {"cut", "-c", "1", "-c2"},
      {"cut"},
      {"head", "-c", "1k"},
      {"head", "-n", "+1"},
      {"head", "file"},
      {"tail", "-f"},
      {"head", "-v"},
  };
  for (const Words& words : rejected) {
    EXPECT_FALSE(RecognizeFilter(words)) << testing::PrintToString(words);
  }
}

}  // namespace
}  // namespace ostrel::filters
