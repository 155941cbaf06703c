// SPDX-License-Identifier: Apache-2.0
// A file in a folder someone else owns, read by root with that owner's
// rights.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "nobody.h"
#include "setup/status/owner_read.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::ReadAsOwner;
using ostrel::testing::kNobody;

TEST(OwnerRead, ReadsWhatTheOwnerCouldReadAndNoLinkOfTheirsFurther) {
  const ostrel::testing::TempDir dir;
  std::ofstream(dir.path() / "secret") << "root's";
  fs::permissions(dir.path() / "secret", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path theirs = dir.path() / "theirs";
  fs::create_directory(theirs);
  std::ofstream(theirs / ".env") << "NAME=1\n";
  fs::create_symlink(dir.path() / "secret", theirs / "link");
  if (geteuid() == 0) {
    if (kNobody == static_cast<uid_t>(-1)) GTEST_SKIP() << "no ordinary account";
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(chown(theirs.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown((theirs / ".env").c_str(), kNobody, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(ReadAsOwner(theirs / "link"), std::nullopt);
  } else {
    EXPECT_EQ(ReadAsOwner(theirs / "link"), "root's");
  }
  EXPECT_EQ(ReadAsOwner(theirs / ".env"), "NAME=1\n");
  EXPECT_EQ(ReadAsOwner(theirs / "absent"), std::nullopt);
  EXPECT_EQ(ReadAsOwner(theirs), std::nullopt);  // a folder
}

}  // namespace
