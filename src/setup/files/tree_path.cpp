// SPDX-License-Identifier: Apache-2.0
#include "setup/files/tree_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "setup/files/identity.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// Why others than root could change what `info` describes; empty when they
// cannot. A link's own permission bits mean nothing, its owner does.
std::string OthersControl(const fs::path& shown, const struct stat& info, bool sticky_allowed) {
  if (info.st_uid != kRoot) {
    return shown.string() + " belongs to user id " + std::to_string(info.st_uid) + ", not root";
  }
  if (S_ISLNK(info.st_mode)) return {};
  const bool others_write =
      (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != kRootGroup);
  if (!others_write) return {};
  if (sticky_allowed && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return {};
  return shown.string() + " can be written by others than root";
}

// The parts of a relative path, last first, to be taken from the back.
void PushParts(const fs::path& path, std::vector<fs::path>& pending) {
  std::vector<fs::path> parts(path.begin(), path.end());
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

}  // namespace

TreePath ResolveInTree(const fs::path& root, const fs::path& path, Control control) {
  TreePath result;
  const fs::path base = root.empty() ? fs::path("/") : root;
  const bool checked = control != Control::kUnchecked;
  const bool sticky_allowed = control == Control::kRootOwnedInSticky;
  std::vector<fs::path> pending;
  PushParts(path.relative_path(), pending);
  fs::path resolved;  // relative to the base, with no link in it
  struct stat info {};
  // The deepest folder that is there: the one a new file or folder goes into.
  fs::path last_folder = base;
  struct stat last_info {};
  if (checked && lstat(base.c_str(), &last_info) != 0) {
    result.problem = base.string() + ": " + std::strerror(errno);
    return result;
  }
  if (checked) result.problem = OthersControl(base, last_info, sticky_allowed);
  bool missing = false;
  int hops = 0;
  while (!pending.empty() && result.problem.empty()) {
    const fs::path part = pending.back();
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    if (missing) {
      resolved /= part;
      continue;
    }
    const fs::path here = base / resolved / part;
    if (lstat(here.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        result.problem = here.string() + ": " + std::strerror(errno);
        break;
      }
      missing = true;
      resolved /= part;
      continue;
    }
    if (checked) result.problem = OthersControl(here, info, sticky_allowed);
    if (S_ISLNK(info.st_mode)) {
      std::error_code error;
      const fs::path target = fs::read_symlink(here, error);
      if (error || ++hops > kMaxLinkHops) {
        result.problem = here.string() + ": " + (error ? error.message() : "too many links");
        break;
      }
      if (target.is_absolute()) resolved.clear();
      PushParts(target.relative_path(), pending);
      continue;
    }
    resolved /= part;
    if (S_ISDIR(info.st_mode)) {
      last_folder = here;
      last_info = info;
    }
  }
  if (result.problem.empty() && checked) {
    result.problem = OthersControl(last_folder, last_info, false);
  }
  result.path = (base / resolved).lexically_normal();
  return result;
}

}  // namespace ostrel::setup
