// SPDX-License-Identifier: Apache-2.0
// Replacing a settings file safely: permissions kept, links followed and
// kept, folders created, no temporary file left behind, and nothing
// replaced that changed since it was read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "file_text.h"
#include "setup/settings_file.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::ReadFileText;
using ostrel::setup::RemoveFileSafely;
using ostrel::setup::WriteFileSafely;
using ostrel::setup::WriteRefusal;
using ostrel::setup::WriteStatus;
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

// Replaces the file as it is now, the way the set-up program does after
// reading it.
WriteStatus Rewrite(const fs::path& path, const std::string& text, mode_t new_mode = 0666,
                    mode_t required_bits = 0) {
  const auto result = WriteFileSafely(path, ReadFileText(path), text, new_mode, required_bits);
  EXPECT_EQ(result.problem, "") << path;
  return result.status;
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
  EXPECT_EQ(Rewrite(file, "{}\n"), WriteStatus::kWritten);
  EXPECT_EQ(FileText(file), "{}\n");
  EXPECT_EQ(ModeOf(file), 0644U);
  const fs::path script = dir.path() / "hook";
  EXPECT_EQ(Rewrite(script, "#!/bin/sh\n", 0777, 0111), WriteStatus::kWritten);
  EXPECT_EQ(ModeOf(script), 0755U);
}

TEST(SetupSettingsFile, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "old");
  chmod(file.c_str(), 0600);
  EXPECT_EQ(Rewrite(file, "new"), WriteStatus::kWritten);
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

  EXPECT_EQ(Rewrite(second, "new"), WriteStatus::kWritten);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(FileText(target), "new");
  EXPECT_EQ(EntriesIn(dir.path() / "dotfiles"), 1U);

  // A dangling link gets its target created.
  const fs::path dangling = dir.path() / "home" / "dangling.json";
  fs::create_symlink("../dotfiles/later.json", dangling);
  EXPECT_EQ(Rewrite(dangling, "made"), WriteStatus::kWritten);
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
  // What the system said, once.
  const auto below_a_file = ReadFileText(dir.path() / "f.json" / "x.json");
  EXPECT_TRUE(below_a_file.exists);
  EXPECT_EQ(below_a_file.problem, "cannot be read: " + std::string(std::strerror(ENOTDIR)));
}

// Whatever happens to the file between reading and writing, the write
// leaves it as it now is and says so; nothing of ours is left beside it.
TEST(SetupSettingsFile, AFileChangedSinceReadingIsNotReplaced) {
  const struct {
    std::string_view name;
    bool existed;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"same size, other bytes", true, [](const fs::path& f) { Put(f, "{\"b\":2}"); }},
      {"other size", true, [](const fs::path& f) { Put(f, "{\"a\":12}"); }},
      {"same bytes, another file", true,
       [](const fs::path& f) {
         Put(f.string() + ".new", "{\"a\":1}");
         fs::rename(f.string() + ".new", f);
       }},
      {"removed", true, [](const fs::path& f) { fs::remove(f); }},
      {"appeared", false, [](const fs::path& f) { Put(f, "{\"c\":3}"); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir.path() / "settings.json";
    if (c.existed) Put(file, "{\"a\":1}");
    const auto before = ReadFileText(file);
    c.change(file);
    const bool exists = fs::exists(file);
    const std::string now = exists ? FileText(file) : "";
    for (const bool remove : {false, true}) {
      const auto result =
          remove ? RemoveFileSafely(file, before) : WriteFileSafely(file, before, "ours", 0666);
      EXPECT_EQ(result.status, WriteStatus::kChangedSinceRead) << c.name << " remove=" << remove;
      EXPECT_NE(result.problem, "") << c.name;
      EXPECT_EQ(fs::exists(file), exists) << c.name;
      EXPECT_EQ(exists ? FileText(file) : "", now) << c.name;
      EXPECT_EQ(EntriesIn(dir.path()), exists ? 1U : 0U) << c.name;
    }
  }
}

TEST(SetupSettingsFile, AnUnchangedFileIsRemoved) {
  TempDir dir;
  const fs::path file = dir.path() / "PreToolUse";
  Put(file, "#!/bin/sh\n");
  EXPECT_EQ(RemoveFileSafely(file, ReadFileText(file)).status, WriteStatus::kWritten);
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
