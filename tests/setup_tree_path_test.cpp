// SPDX-License-Identifier: Apache-2.0
// Paths resolved inside a tree being built, and the check that a path of the
// live machine's system layer is root's alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nobody.h"
#include "setup/files/tree_path.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::Control;
using ostrel::setup::ResolveInTree;
using ostrel::testing::TempDir;

using ostrel::testing::kNobody;

// Links in the tree, absolute or relative, never lead out of it.
TEST(TreePath, LinksAreReadInsideTheTree) {
  TempDir dir;
  const fs::path root = dir.path() / "img";
  fs::create_directories(root / "etc/factory-real");
  fs::create_directories(root / "etc/deep/er");
  fs::create_symlink("/etc/factory-real", root / "etc/factory");
  fs::create_symlink("../../../../../../outside", root / "etc/deep/er/up");
  fs::create_symlink("loop-b", root / "etc/loop-a");
  fs::create_symlink("loop-a", root / "etc/loop-b");
  const struct {
    fs::path path;
    fs::path resolved;  // empty: a problem
  } cases[] = {
      {"/etc/factory/settings.json", root / "etc/factory-real/settings.json"},
      {"/etc/deep/er/up/settings.json", root / "outside/settings.json"},
      {"/../../etc/new/settings.json", root / "etc/new/settings.json"},
      {"/etc/missing/../factory/x.json", root / "etc/factory/x.json"},
      {"/etc/loop-a/x.json", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = ResolveInTree(root, c.path);
    if (c.resolved.empty()) {
      EXPECT_NE(result.problem, "");
    } else {
      EXPECT_EQ(result.problem, "");
      EXPECT_EQ(result.path, c.resolved);
    }
  }
}

// What makes a path not root's alone: a folder or file of another user's, a
// folder others may write, a link into one. A sticky folder on the way is
// allowed only where asked for, and never as the file's own folder.
TEST(TreePath, RootOnlyRefusesWhatOthersControl) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  TempDir dir;
  const fs::path& root = dir.path();  // root's, 0700
  const auto folder = [&](const std::string& name, mode_t mode, uid_t owner) {
    fs::create_directories(root / name);
    chmod((root / name).c_str(), mode);
    EXPECT_EQ(chown((root / name).c_str(), owner, 0), 0);
  };
  folder("etc", 0755, 0);
  folder("etc/users", 0755, kNobody);
  folder("etc/open", 0777, 0);
  folder("etc/group", 0775, 0);
  folder("tmp", 01777, 0);
  folder("tmp/roots", 0755, 0);
  std::ofstream(root / "etc/theirs.json") << "{}";
  EXPECT_EQ(chown((root / "etc/theirs.json").c_str(), kNobody, 0), 0);
  fs::create_symlink("/tmp/hooks.json", root / "etc/into-sticky.json");
  fs::create_symlink("/etc/users", root / "etc/to-users");
  const std::string theirs = " belongs to user id " + std::to_string(kNobody);
  const struct {
    fs::path path;
    Control control;
    std::string problem;  // empty: allowed
  } cases[] = {
      {"/etc/settings.json", Control::kRootOnly, ""},
      {"/etc/new/folder/settings.json", Control::kRootOnly, ""},
      {"/etc/group/settings.json", Control::kRootOnly, ""},  // root's group may write
      {"/etc/users/settings.json", Control::kRootOnly, "etc/users" + theirs},
      {"/etc/to-users/settings.json", Control::kRootOnly, "etc/users" + theirs},
      {"/etc/open/settings.json", Control::kRootOnly, "etc/open can be written by others"},
      {"/etc/theirs.json", Control::kRootOnly, "etc/theirs.json" + theirs},
      {"/etc/into-sticky.json", Control::kRootOnly, "tmp can be written by others"},
      {"/tmp/roots/settings.json", Control::kRootOnly, "tmp can be written by others"},
      {"/tmp/roots/settings.json", Control::kRootOwnedInSticky, ""},
      {"/tmp/settings.json", Control::kRootOwnedInSticky, "tmp can be written by others"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string problem = ResolveInTree(root, c.path, c.control).problem;
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

}  // namespace
