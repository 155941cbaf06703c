// SPDX-License-Identifier: Apache-2.0
#include "setup/files/identity.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// The folder, or the nearest parent that exists; stat's result in `info`.
bool StatNearest(fs::path folder, struct stat& info) {
  for (;;) {
    if (stat(folder.c_str(), &info) == 0) return true;
    if (errno != ENOENT || folder == folder.parent_path() || folder.empty()) return false;
    folder = folder.parent_path();
  }
}

// Takes on the account's groups, group id and user id, for good; `whom`
// follows its name in a refusal.
std::string Become(const passwd& account, const std::string& whom) {
  const std::string name = account.pw_name;
  const uid_t user = account.pw_uid;
  const gid_t group = account.pw_gid;
  // Groups first: once the user id is given up, they can no longer be set.
  if (initgroups(name.c_str(), group) != 0 || setgid(group) != 0 || setuid(user) != 0) {
    return "cannot act as " + name + whom + ": " + std::strerror(errno);
  }
  // Given up for good: root cannot be taken back.
  if (user != kRoot && setuid(kRoot) == 0) return "could not give up root to act as " + name;
  return {};
}

}  // namespace

bool RunsAsRoot() { return geteuid() == kRoot; }

std::string ActAsOwnerOf(const fs::path& folder) {
  if (!RunsAsRoot()) return {};
  struct stat info {};
  if (!StatNearest(folder, info)) {
    return "cannot tell who owns " + folder.string() + ": " + std::strerror(errno);
  }
  if (info.st_uid == kRoot) return {};
  errno = 0;
  const passwd* account = getpwuid(info.st_uid);
  if (account == nullptr) {
    return folder.string() + " belongs to user id " + std::to_string(info.st_uid) +
           ", which has no account here, so its groups are unknown: run as that user";
  }
  return Become(*account, ", who owns " + folder.string());
}

std::string ActAsUser(const std::string& name) {
  if (!RunsAsRoot()) return {};
  const passwd* account = getpwnam(name.c_str());
  if (account == nullptr) return "there is no user named " + name;
  return Become(*account, "");
}

std::optional<uid_t> OwnerOf(const fs::path& folder) {
  struct stat info {};
  if (!StatNearest(folder, info)) return std::nullopt;
  return info.st_uid;
}

}  // namespace ostrel::setup
