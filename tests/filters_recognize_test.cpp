// SPDX-License-Identifier: Apache-2.0
// Which commands are filters, from the words the shell made of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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
      {{"xxd", "-r", "-p"}, FilterKind::kHexPlainDecode},
      {{"xxd", "-ps", "-r", "-"}, FilterKind::kHexPlainDecode},
      {{"xxd", "-r"}, FilterKind::kHexDumpDecode},
      {{"tr", "-ds", "a", "b"}, FilterKind::kTranslate},
      {{"tr", "-C", "-d", "a"}, FilterKind::kTranslate},
      {{"cut", "-b", "1-3"}, FilterKind::kCutCharacters},
      {{"cut", "-c1", "-"}, FilterKind::kCutCharacters},
      {{"head", "-c", "5"}, FilterKind::kHead},
      {{"head", "-n5", "-q"}, FilterKind::kHead},
      {{"tail", "-c", "+5"}, FilterKind::kTail},
      {{"tail", "--lines=+2"}, FilterKind::kTail},
      {{"gzip", "-d"}, FilterKind::kGunzip},
      {{"gzip", "-cd"}, FilterKind::kGunzip},
      {{"gzip", "--decompress", "--stdout", "-f", "-q"}, FilterKind::kGunzip},
      {{"gunzip"}, FilterKind::kGunzip},
      {{"gunzip", "-c"}, FilterKind::kGunzip},
      {{"zcat", "-"}, FilterKind::kGunzip},
      {{"bzip2", "-dc"}, FilterKind::kBunzip2},
      {{"bunzip2"}, FilterKind::kBunzip2},
      {{"bzcat"}, FilterKind::kBunzip2},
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
      {{"xxd", "-p"}, std::nullopt},
      {{"xxd", "-r", "-i"}, std::nullopt},
      {{"xxd", "-r", "dump.hex"}, std::nullopt},
      {{"tr", "-x", "a", "b"}, std::nullopt},
      {{"gzip"}, std::nullopt},
      {{"gzip", "-c"}, std::nullopt},
      {{"gzip", "-dt"}, std::nullopt},
      {{"gunzip", "x.gz"}, std::nullopt},
      {{"bzip2", "-dc", "x.bz2"}, std::nullopt},
      {{"bzip2", "-df"}, std::nullopt},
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
  EXPECT_TRUE(RecognizeFilter({"gzip", "-dcf"})->force);
  const Filter tail = *RecognizeFilter({"tail", "-n", "+3"});
  EXPECT_TRUE(tail.lines && tail.from_start);
  EXPECT_EQ(tail.count, 3U);
  const Filter head = *RecognizeFilter({"head", "-c", "-4"});
  EXPECT_TRUE(!head.lines && head.all_but_last);
  const Filter tr = *RecognizeFilter({"tr", "a-c", "x[y*]"});
  EXPECT_EQ(tr.set1, "abc");
  EXPECT_EQ(tr.set2, "xyy");
  const Filter cut = *RecognizeFilter({"cut", "-c", "3,5-"});
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{3, 3}, {5, UINT64_MAX}};
  EXPECT_EQ(cut.ranges, ranges);
}

}  // namespace
}  // namespace ostrel::filters
