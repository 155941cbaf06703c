// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_TREE_PATH_H_
#define OSTREL_SETUP_FILES_TREE_PATH_H_

#include <filesystem>
#include <string>

// A path resolved the way root must see it: inside a tree being built (an
// image's or a package's), so that no link leads out of it, or on the live
// machine with every folder on the way checked for who could change it.
namespace ostrel::setup {

// Links followed before giving up, as the kernel does for a path.
inline constexpr int kMaxLinkHops = 40;

// What a resolution checks of the folders and links it passes through.
enum class Control {
  kUnchecked,  // only resolved
  // Every folder and link on the way, and the file when it is there, belong
  // to root and can be written by root only (a folder may also be written by
  // root's group): nobody else can put another file there.
  kRootOnly,
  // As kRootOnly, except that a sticky folder (like /tmp) may be written by
  // all, since no one may rename or remove an entry of root's in it, as long
  // as what the path goes through in it is root's; the file's own folder is
  // never such a folder.
  kRootOwnedInSticky,
};

struct TreePath {
  std::filesystem::path path;  // the path with no link left in it
  std::string problem;         // why it cannot be used; empty when it can
};

// Resolves the absolute `path` inside `root` (the machine's / when empty):
// each link on the way is followed, an absolute target taken relative to the
// root, and ".." never leads above it. The parts that do not exist yet are
// appended as they are. With a check, the first folder, link or file that
// fails it is the problem.
TreePath ResolveInTree(const std::filesystem::path& root, const std::filesystem::path& path,
                       Control control = Control::kUnchecked);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_TREE_PATH_H_
