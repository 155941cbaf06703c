// SPDX-License-Identifier: Apache-2.0
// Which commands are filters, from the words the shell made of them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "filters/filter.h"

namespace ostrel::filters {
namespace {

struct Case {
  std::vector<std::string> words;
  std::optional<FilterKind> kind;
};

TEST(RecognizeFilter, KnownCommandsAndOptions) {
  const Case cases[] = {
      {{"cat"}, FilterKind::kCat},
      {{"cat", "-"}, FilterKind::kCat},
      {{"/bin/cat", "--", "-"}, FilterKind::kCat},
      {{"base64", "-d"}, FilterKind::kBase64Decode},
      {{"/usr/bin/base64", "--decode"}, FilterKind::kBase64Decode},
      {{"base64", "--dec"}, FilterKind::kBase64Decode},
      {{"base64", "-D"}, FilterKind::kBase64Decode},
      {{"base64", "-di"}, FilterKind::kBase64Decode},
      {{"base64", "-id", "-"}, FilterKind::kBase64Decode},
      {{"base64", "-d", "-i", "-w", "0"}, FilterKind::kBase64Decode},
      {{"base64", "--ignore-garbage", "--wrap=76", "-d"}, FilterKind::kBase64Decode},
      {{"base64", "-dw76"}, FilterKind::kBase64Decode},
      {{"openssl", "base64", "-d"}, FilterKind::kBase64Decode},
      {{"openssl", "enc", "-base64", "-d", "-A"}, FilterKind::kBase64Decode},
      {{"openssl", "enc", "-d", "-a"}, FilterKind::kBase64Decode},
      {{"base32", "-d"}, FilterKind::kBase32Decode},
      {{"rev"}, FilterKind::kReverseLines},
      // Not filters of their standard input, or not understood.
      {{"cat", "file"}, std::nullopt},
      {{"cat", "-n"}, std::nullopt},
      {{"cat", "--", "-n"}, std::nullopt},
      {{"base64"}, std::nullopt},
      {{"base64", "-d", "file"}, std::nullopt},
      {{"base64", "-d", "-w"}, std::nullopt},
      {{"base64", "-d", "-w", "x"}, std::nullopt},
      {{"base64", "-dx"}, std::nullopt},
      {{"base64", "--d"}, FilterKind::kBase64Decode},
      {{"openssl", "enc", "-d"}, std::nullopt},
      {{"openssl", "base64", "-d", "-in", "f"}, std::nullopt},
      {{"rev", "file"}, std::nullopt},
      {{"rev", "-"}, std::nullopt},
      {{"curl"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Filter> filter = RecognizeFilter(c.words);
    EXPECT_EQ(filter.has_value(), c.kind.has_value()) << testing::PrintToString(c.words);
    if (filter && c.kind) {
      EXPECT_EQ(filter->kind, *c.kind) << testing::PrintToString(c.words);
    }
  }
}

TEST(RecognizeFilter, ReadsTheOptionsItsFilterUses) {
  EXPECT_TRUE(RecognizeFilter({"base64", "-di"})->ignore_garbage);
  EXPECT_FALSE(RecognizeFilter({"base64", "-d"})->ignore_garbage);
}

}  // namespace
}  // namespace ostrel::filters
