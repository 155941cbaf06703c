// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tamper/patch_text.h"

namespace ostrel::tamper {
namespace {

bool Every(std::string_view /*path*/) { return true; }
bool NoFile(std::string_view /*path*/) { return false; }

TEST(ReadPatch, ReadsTheApplyPatchFormat) {
  const std::vector<PatchedFile> files = ReadPatch(
      "*** Begin Patch\n*** Update File: a.json\n@@\n keep\n-old\n+new\n"
      "*** Add File: b.txt\n+made\n*** Delete File: c.txt\n"
      "*** Update File: d.txt\n*** Move to: e.txt\n*** End Patch\n",
      Every);
  ASSERT_EQ(files.size(), 5U);
  EXPECT_EQ(files[0].path, "a.json");
  EXPECT_EQ(files[0].added, "new\n");
  EXPECT_EQ(files[0].removed, "old\n");
  EXPECT_TRUE(files[1].created);
  EXPECT_EQ(files[1].added, "made\n");
  EXPECT_TRUE(files[2].deleted);
  EXPECT_TRUE(files[3].deleted);  // moved away
  EXPECT_EQ(files[4].path, "e.txt");
  EXPECT_FALSE(files[4].content_known);
}

TEST(ReadPatch, ReadsUnifiedDiffs) {
  const std::vector<PatchedFile> files = ReadPatch(
      "--- a/x.json\t2026-01-01\n+++ b/x.json\n@@ -1 +1 @@\n-a\n+b\n"
      "--- /dev/null\n+++ b/new.txt\n+n\n--- a/gone.txt\n+++ /dev/null\n-g\n",
      Every);
  ASSERT_EQ(files.size(), 3U);
  EXPECT_EQ(files[0].path, "x.json");
  EXPECT_EQ(files[0].added, "b\n");
  EXPECT_TRUE(files[1].created);
  EXPECT_EQ(files[2].path, "gone.txt");
  EXPECT_TRUE(files[2].deleted);
}

TEST(ReadPatch, ReadsSearchAndReplaceBlocksAsAFileWithoutAPath) {
  const std::vector<PatchedFile> files = ReadPatch(
      "------- SEARCH\nold line\n=======\nnew line\n+++++++ REPLACE\n<<<<<<< SEARCH\no2\n"
      "=======\nn2\n>>>>>>> REPLACE\n",
      Every);
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(files[0].path, "");
  EXPECT_EQ(files[0].removed, "old line\no2\n");
  EXPECT_EQ(files[0].added, "new line\nn2\n");
}

TEST(ReadPatch, CopiesNoLinesOfAFileNotWanted) {
  const std::vector<PatchedFile> files = ReadPatch("*** Update File: a.txt\n-old\n+new\n", NoFile);
  ASSERT_EQ(files.size(), 1U);
  EXPECT_EQ(files[0].added, "");
  EXPECT_EQ(files[0].removed, "");
}

}  // namespace
}  // namespace ostrel::tamper
