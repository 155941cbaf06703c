// SPDX-License-Identifier: Apache-2.0
// Replacing a settings file safely: permissions kept, links followed and
// kept, folders created, no temporary file left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "file_text.h"
#include "setup/settings_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::ReadFileText;
using ostrel::setup::WriteFileSafely;
using ostrel::setup::WriteRefusal;
using ostrel::testing::FileText;
using ostrel::testing::TempDir;

constexpr mode_t kPermissionBits = 07777;

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & kPermissionBits;
}

std::size_t EntriesIn(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// Sets the umask for the scope of a test.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(umask(mask)) {}
  ~UmaskScope() { umask(old_); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t old_;
};

TEST(SetupSettingsFile, NewFileAndFoldersAreCreatedUnderTheUmask) {
  TempDir dir;
  const UmaskScope mask(022);
  const fs::path file = dir.path() / "a" / "b" / "settings.json";
  EXPECT_EQ(WriteFileSafely(file, "{}\n", 0666), std::nullopt);
  EXPECT_EQ(FileText(file), "{}\n");
  EXPECT_EQ(ModeOf(file), 0644U);
  const fs::path script = dir.path() / "hook";
  EXPECT_EQ(WriteFileSafely(script, "#!/bin/sh\n", 0777, 0111), std::nullopt);
  EXPECT_EQ(ModeOf(script), 0755U);
}

TEST(SetupSettingsFile, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "old");
  chmod(file.c_str(), 0600);
  EXPECT_EQ(WriteFileSafely(file, "new", 0666), std::nullopt);
  EXPECT_EQ(FileText(file), "new");
  EXPECT_EQ(ModeOf(file), 0600U);
  EXPECT_EQ(EntriesIn(dir.path()), 1U);
}

TEST(SetupSettingsFile, LinksAreFollowedAndKept) {
  TempDir dir;
  fs::create_directories(dir.path() / "dotfiles");
  fs::create_directories(dir.path() / "home");
  const fs::path target = dir.path() / "dotfiles" / "settings.json";
  Put(target, "old");
  const fs::path link = dir.path() / "home" / "settings.json";
  fs::create_symlink("../dotfiles/settings.json", link);
  const fs::path second = dir.path() / "home" / "again.json";
  fs::create_symlink(link, second);

  EXPECT_EQ(WriteFileSafely(second, "new", 0666), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(FileText(target), "new");
  EXPECT_EQ(EntriesIn(dir.path() / "dotfiles"), 1U);

  // A dangling link gets its target created.
  const fs::path dangling = dir.path() / "home" / "dangling.json";
  fs::create_symlink("../dotfiles/later.json", dangling);
  EXPECT_EQ(WriteFileSafely(dangling, "made", 0666), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(FileText(dir.path() / "dotfiles" / "later.json"), "made");
}

TEST(SetupSettingsFile, ReadOnlyFilesAreNotToBeReplaced) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  EXPECT_EQ(WriteRefusal(file), "");
  Put(file, "{}");
  EXPECT_EQ(WriteRefusal(file), "");
  chmod(file.c_str(), 0444);
  EXPECT_EQ(WriteRefusal(file), "the file is read-only");
}

TEST(SetupSettingsFile, ReadingTellsAbsentFromUnreadable) {
  TempDir dir;
  const auto absent = ReadFileText(dir.path() / "none.json");
  EXPECT_FALSE(absent.exists);
  EXPECT_EQ(absent.problem, "");
  const auto folder = ReadFileText(dir.path());
  EXPECT_TRUE(folder.exists);
  EXPECT_EQ(folder.problem, "not a regular file");
  Put(dir.path() / "f.json", "{\"a\":1}");
  EXPECT_EQ(ReadFileText(dir.path() / "f.json").text, "{\"a\":1}");
}

}  // namespace
