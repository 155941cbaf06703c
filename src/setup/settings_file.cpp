// SPDX-License-Identifier: Apache-2.0
#include "setup/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// Links followed before giving up, as the kernel does for a path.
constexpr int kMaxLinkHops = 40;

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kPermissionBits = 07777;
constexpr std::string_view kTempSuffix = ".qz-ostrel-XXXXXX";

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

FileText ReadFileText(const fs::path& path) {
  FileText result;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return result;
  result.exists = true;
  if (error) {
    result.problem = error.message();
    return result;
  }
  if (status.type() != fs::file_type::regular) {
    result.problem = "not a regular file";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    result.problem = "cannot be read";
    return result;
  }
  result.text = text.str();
  return result;
}

fs::path FollowLinks(const fs::path& path) {
  fs::path current = path;
  std::error_code error;
  for (int hop = 0; hop < kMaxLinkHops && fs::is_symlink(current, error); ++hop) {
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current;
}

std::string WriteRefusal(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if ((info.st_mode & kWriteBits) == 0) return "the file is read-only";
  if (access(path.c_str(), W_OK) != 0) return "no permission to write it";
  return {};
}

std::optional<std::string> WriteFileSafely(const fs::path& path, std::string_view text,
                                           mode_t new_mode, mode_t required_bits) {
  const fs::path target = FollowLinks(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot create the folder " + folder.string() + ": " + error.message();

  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  const mode_t mode =
      (existed ? (old.st_mode & kPermissionBits) : (new_mode & ~CurrentUmask())) | required_bits;

  std::string pattern = (folder / ("." + target.filename().string())).string();
  pattern += kTempSuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return "cannot create a temporary file in " + folder.string() + ": " + ErrnoText();
  const std::string temp(name.data());

  // Keep the owner of a file that root edits for another user; an ordinary
  // user cannot change it and keeps their own. Done before the permissions,
  // which a change of owner may clear.
  if (existed && (old.st_uid != geteuid() || old.st_gid != getegid())) {
    [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
  }
  std::string problem;
  if (!WriteAll(fd, text)) {
    problem = "cannot write " + temp + ": " + ErrnoText();
  } else if (fchmod(fd, mode) != 0) {
    problem = "cannot set the permissions of " + temp + ": " + ErrnoText();
  } else if (fsync(fd) != 0) {
    problem = "cannot flush " + temp + ": " + ErrnoText();
  }
  if (close(fd) != 0 && problem.empty()) problem = "cannot close " + temp + ": " + ErrnoText();
  if (problem.empty() && rename(temp.c_str(), target.c_str()) != 0) {
    problem = "cannot replace " + target.string() + ": " + ErrnoText();
  }
  if (!problem.empty()) {
    unlink(temp.c_str());
    return problem;
  }
  // The rename itself is made durable by flushing the folder.
  const int folder_fd = open(folder.c_str(), O_RDONLY);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return std::nullopt;
}

}  // namespace ostrel::setup
