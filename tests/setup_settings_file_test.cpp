// SPDX-License-Identifier: Apache-2.0
// Replacing a settings file safely: permissions kept, links followed and
// kept, folders created, no temporary file left behind, and nothing
// replaced that changed since it was read.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_text.h"
#include "nobody.h"
#include "setup/files/settings_file.h"
#include "setup/files/temp_files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::kStaleTempAge;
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
  const auto result = WriteFileSafely(path, ReadFileText(path), text,
                                      {.new_mode = new_mode, .required_bits = required_bits});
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
          remove ? RemoveFileSafely(file, before) : WriteFileSafely(file, before, "ours");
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

namespace {

// An id that no test machine gives a real user.
using ostrel::testing::kNobody;
constexpr gid_t kOtherGroup = 23456;
constexpr gid_t kThirdGroup = 23457;

// Extended attributes by path, in each platform's signature.
bool SetAttribute(const fs::path& path, const char* name, std::string_view value) {
#ifdef __APPLE__
  return setxattr(path.c_str(), name, value.data(), value.size(), 0, 0) == 0;
#else
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
#endif
}

std::string Attribute(const fs::path& path, const char* name) {
  std::vector<char> value(1024);
#ifdef __APPLE__
  const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size(), 0, 0);
#else
  const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
#endif
  return size < 0 ? "(none)" : std::string(value.data(), static_cast<std::size_t>(size));
}

#ifdef __linux__
// A POSIX ACL as Linux stores it: the owner may read and write, user
// kNobody, the group and others may read.
std::string AccessAcl() {
  const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    std::string bytes(8, '\0');
    const unsigned char raw[8] = {
        static_cast<unsigned char>(tag),         static_cast<unsigned char>(tag >> 8),
        static_cast<unsigned char>(permissions), 0,
        static_cast<unsigned char>(id),          static_cast<unsigned char>(id >> 8),
        static_cast<unsigned char>(id >> 16),    static_cast<unsigned char>(id >> 24)};
    bytes.assign(reinterpret_cast<const char*>(raw), sizeof raw);
    return bytes;
  };
  constexpr std::uint32_t kUndefinedId = 0xffffffff;
  return std::string("\x02\x00\x00\x00", 4) + entry(0x01, 6, kUndefinedId) +
         entry(0x02, 4, kNobody) + entry(0x04, 4, kUndefinedId) + entry(0x10, 4, kUndefinedId) +
         entry(0x20, 4, kUndefinedId);
}
#endif

gid_t GroupOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_gid;
}

}  // namespace

TEST(SetupSettingsFile, ExtendedAttributesAndGroupTravelWithTheNewFile) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "{}");
  if (!SetAttribute(file, "user.kept", "yes")) GTEST_SKIP() << "no user attributes here";
#ifdef __linux__
  const std::string acl = AccessAcl();
  ASSERT_TRUE(SetAttribute(file, "system.posix_acl_access", acl)) << std::strerror(errno);
#endif
  if (geteuid() == 0) {
    ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
  }
  const gid_t group = GroupOf(file);

  EXPECT_EQ(Rewrite(file, "{\"new\":1}"), WriteStatus::kWritten);
  EXPECT_EQ(FileText(file), "{\"new\":1}");
  EXPECT_EQ(Attribute(file, "user.kept"), "yes");
#ifdef __linux__
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
#endif
  EXPECT_EQ(GroupOf(file), group);
  EXPECT_EQ(EntriesIn(dir.path()), 1U);
}

#ifdef __linux__
// A file made before its folder got a default ACL has none of its own; the
// new file, which the folder would give one, does not get it either.
TEST(SetupSettingsFile, TheFoldersDefaultAclIsNotAdded) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "{}");
  if (!SetAttribute(dir.path(), "system.posix_acl_default", AccessAcl())) {
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  }
  EXPECT_EQ(Rewrite(file, "{\"new\":1}"), WriteStatus::kWritten);
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), "(none)");
}
#endif

// Replacing one name of a hard-linked file would leave the other names with
// the old bytes, and rewriting it in place is not safe against a crash: it
// is refused, both names untouched.
TEST(SetupSettingsFile, AHardLinkedFileIsRefused) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "{}");
  fs::create_hard_link(file, dir.path() / "other.json");
  const std::string expected = "the file has 2 hard links";
  EXPECT_EQ(WriteRefusal(file).rfind(expected, 0), 0U) << WriteRefusal(file);
  const auto result = WriteFileSafely(file, ReadFileText(file), "new");
  EXPECT_EQ(result.status, WriteStatus::kFailed);
  EXPECT_EQ(result.problem.rfind(expected, 0), 0U) << result.problem;
  EXPECT_EQ(FileText(file), "{}");
  EXPECT_EQ(fs::hard_link_count(file), 2U);
  EXPECT_EQ(EntriesIn(dir.path()), 2U);
}

// A user who edits a group-writable file of another group keeps its group
// when they belong to it, and is refused, the file untouched, when they do
// not. Needs root to make such a user.
TEST(SetupSettingsFile, AnOrdinaryUserKeepsTheFilesGroupOrIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const struct {
    std::string_view name;
    gid_t file_group;
    WriteStatus status;
  } cases[] = {
      {"a group of theirs", kOtherGroup, WriteStatus::kWritten},
      {"a group not theirs", kThirdGroup, WriteStatus::kFailed},
  };
  for (const auto& c : cases) {
    TempDir dir;
    chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir.path() / "project";
    fs::create_directories(folder);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    const fs::path file = folder / "settings.json";
    Put(file, "{}");
    ASSERT_EQ(chown(file.c_str(), kNobody, c.file_group), 0);
    chmod(file.c_str(), 0664);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const gid_t groups[] = {kOtherGroup};
      if (setgroups(1, groups) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(99);
      _exit(static_cast<int>(WriteFileSafely(file, ReadFileText(file), "new").status));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.status)) << c.name;
    EXPECT_EQ(GroupOf(file), c.file_group) << c.name;
    EXPECT_EQ(FileText(file), c.status == WriteStatus::kWritten ? "new" : "{}") << c.name;
    EXPECT_EQ(EntriesIn(folder), 1U) << c.name;
  }
}

// Only our own temporary files, by exact name, that have not changed for
// long are taken away.
TEST(SetupSettingsFile, StaleTemporaryFilesOfOursAreRemoved) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  Put(file, "{}");
  const auto old = std::chrono::system_clock::now() - kStaleTempAge - std::chrono::minutes(1);
  const timespec old_time{std::chrono::system_clock::to_time_t(old), 0};
  const auto make = [&](const std::string& name, bool stale) {
    const fs::path path = dir.path() / name;
    Put(path, "left over");
    if (stale) {
      const timespec times[2] = {old_time, old_time};
      utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  };
  make(".settings.json.qz-ostrel-aB3xYz", true);
  const std::vector<std::string> kept = {
      ".settings.json.qz-ostrel-Fresh1",  // may be another run's, at work
      ".settings.json.qz-ostrel-aB3xY",   // not mkstemp's six letters
      ".settings.json.qz-ostrel-aB3x_z",  // not letters and digits
      ".hooks.json.qz-ostrel-aB3xYz",     // beside another file
      "settings.json.qz-ostrel-aB3xYz",   // not hidden
  };
  for (const std::string& name : kept) make(name, name != kept[0]);
  fs::create_symlink("/nowhere", dir.path() / ".settings.json.qz-ostrel-Link12");

  EXPECT_EQ(Rewrite(file, "{\"a\":1}"), WriteStatus::kWritten);
  EXPECT_FALSE(fs::exists(dir.path() / ".settings.json.qz-ostrel-aB3xYz"));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_TRUE(fs::is_symlink(dir.path() / ".settings.json.qz-ostrel-Link12"));
  EXPECT_EQ(EntriesIn(dir.path()), kept.size() + 2);
}
