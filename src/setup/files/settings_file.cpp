// SPDX-License-Identifier: Apache-2.0
#include "setup/files/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "setup/files/file_metadata.h"
#include "setup/files/identity.h"
#include "setup/files/temp_files.h"
#include "setup/files/tree_path.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kPermissionBits = 07777;
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::string_view kChangedText = "the file changed while it was being edited";

std::string ErrnoText() { return std::strerror(errno); }

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Takes another descriptor, closing the one held.
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes now, for the caller that needs close's own result.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rest of an open file, or false with errno set.
bool ReadAll(int fd, std::string& text) {
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Opens a path for reading without waiting on a FIFO or a device, and
// without making a terminal the controlling one.
int OpenForReading(const fs::path& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// A regular file opened by OpenForReading, made blocking again for reading.
bool ReadRegular(int fd, std::string& text) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  return ReadAll(fd, text);
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The file a path finally names once symbolic links are followed; the path
// itself when it is not a link. A dangling link gives its target.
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

std::string HardLinkRefusal(nlink_t links) {
  return "the file has " + std::to_string(links) +
         " hard links and replacing it would split them: make it a single file (or a symbolic "
         "link) and run again";
}

// Whether a path now names the file `before` describes.
enum class Sameness { kSame, kChanged, kFailed };
struct Comparison {
  Sameness sameness = Sameness::kFailed;
  std::string problem;
};

// Compares the file at `path` with what was read. The open file is left in
// `fd` when it is the same, for its metadata to be copied.
Comparison CompareWithRead(const fs::path& path, const FileText& before, Descriptor& fd) {
  Comparison result;
  if (!before.exists) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
      result.sameness = Sameness::kChanged;
    } else if (errno == ENOENT) {
      result.sameness = Sameness::kSame;
    } else {
      result.problem = "cannot be read: " + ErrnoText();
    }
    return result;
  }
  Descriptor opened(OpenForReading(path));
  if (opened.get() < 0) {
    if (errno == ENOENT) {
      result.sameness = Sameness::kChanged;
    } else {
      result.problem = "cannot be read: " + ErrnoText();
    }
    return result;
  }
  struct stat info {};
  if (fstat(opened.get(), &info) != 0) {
    result.problem = "cannot be read: " + ErrnoText();
    return result;
  }
  if (info.st_dev != before.device || info.st_ino != before.inode || info.st_size != before.size ||
      !S_ISREG(info.st_mode)) {
    result.sameness = Sameness::kChanged;
    return result;
  }
  std::string text;
  text.reserve(before.text.size());
  if (!ReadRegular(opened.get(), text)) {
    result.problem = "cannot be read: " + ErrnoText();
    return result;
  }
  result.sameness = text == before.text ? Sameness::kSame : Sameness::kChanged;
  if (result.sameness == Sameness::kSame) fd.Reset(dup(opened.get()));
  return result;
}

WriteResult Failed(std::string problem) { return {WriteStatus::kFailed, std::move(problem)}; }
WriteResult Changed() { return {WriteStatus::kChangedSinceRead, std::string(kChangedText)}; }
WriteResult Written() { return {WriteStatus::kWritten, {}}; }

WriteResult FromComparison(const Comparison& comparison) {
  return comparison.sameness == Sameness::kChanged ? Changed() : Failed(comparison.problem);
}

// Gives the temporary file the old file's owner and group where they differ
// from its own. Done before the permissions, which a change of owner may
// clear. An ordinary user can give a file only a group they belong to.
std::string KeepOwner(int temp_fd, const struct stat& old) {
  struct stat now {};
  if (fstat(temp_fd, &now) != 0) return ErrnoText();
  const uid_t uid = old.st_uid == now.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
  const gid_t gid = old.st_gid == now.st_gid ? static_cast<gid_t>(-1) : old.st_gid;
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return {};
  if (fchown(temp_fd, uid, gid) == 0) return {};
  return "cannot keep the file's owner and group (" + ErrnoText() + ")";
}

// Makes the temporary file root's, user and group, where it is not already.
std::string GiveToRoot(int temp_fd) {
  struct stat now {};
  if (fstat(temp_fd, &now) != 0) return ErrnoText();
  if (now.st_uid == kRoot && now.st_gid == kRootGroup) return {};
  if (fchown(temp_fd, kRoot, kRootGroup) == 0) return {};
  return "cannot give the file to root (" + ErrnoText() + ")";
}

// Puts the finished temporary file in the target's place when the target is
// still the file that was read; the temporary file is gone either way. A new
// file is put in place with link, which fails rather than replace a file that
// appeared meanwhile.
WriteResult PutInPlace(const std::string& temp, const fs::path& target, const FileText& before) {
  if (!before.exists) {
    const bool linked = link(temp.c_str(), target.c_str()) == 0;
    const int link_error = errno;
    if (linked || link_error == EEXIST) {
      unlink(temp.c_str());
      return linked ? Written() : Changed();
    }
    // A file system without hard links: look, then rename.
  }
  Descriptor unused;
  const Comparison last = CompareWithRead(target, before, unused);
  if (last.sameness != Sameness::kSame) {
    unlink(temp.c_str());
    return FromComparison(last);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const std::string problem = "cannot replace " + target.string() + ": " + ErrnoText();
    unlink(temp.c_str());
    return Failed(problem);
  }
  return Written();
}

}  // namespace

FileText ReadFileText(const fs::path& path) {
  FileText result;
  const Descriptor fd(OpenForReading(path));
  if (fd.get() < 0) {
    if (errno == ENOENT) return result;
    result.exists = true;
    result.problem = "cannot be read: " + ErrnoText();
    return result;
  }
  result.exists = true;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    result.problem = "cannot be read: " + ErrnoText();
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.problem = "not a regular file";
    return result;
  }
  if (!ReadRegular(fd.get(), result.text)) {
    result.text.clear();
    result.problem = "cannot be read: " + ErrnoText();
    return result;
  }
  result.device = info.st_dev;
  result.inode = info.st_ino;
  result.size = static_cast<off_t>(result.text.size());
  return result;
}

std::string WriteRefusal(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  if ((info.st_mode & kWriteBits) == 0) return "the file is read-only";
  if (access(path.c_str(), W_OK) != 0) return "no permission to write it";
  if (info.st_nlink > 1) return HardLinkRefusal(info.st_nlink);
  return {};
}

WriteResult WriteFileSafely(const fs::path& path, const FileText& before, std::string_view text,
                            const WriteModes& modes) {
  const fs::path target = FollowLinks(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();

  Descriptor old_fd;
  const Comparison first = CompareWithRead(target, before, old_fd);
  if (first.sameness != Sameness::kSame) return FromComparison(first);
  struct stat old {};
  if (before.exists) {
    if (fstat(old_fd.get(), &old) != 0) return Failed("cannot be read: " + ErrnoText());
    if (old.st_nlink > 1) return Failed(HardLinkRefusal(old.st_nlink));
  } else {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
      return Failed("cannot create the folder " + folder.string() + ": " + error.message());
  }
  const mode_t mode =
      (before.exists ? (old.st_mode & kPermissionBits) : (modes.new_mode & ~CurrentUmask())) |
      modes.required_bits;

  RemoveStaleTempFiles(target);
  const std::string pattern = TempPattern(folder / target.filename());
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Descriptor temp_fd(mkstemp(name.data()));
  if (temp_fd.get() < 0) {
    return Failed("cannot create a temporary file in " + folder.string() + ": " + ErrnoText());
  }
  const std::string temp(name.data());

  std::string problem;
  if (!WriteAll(temp_fd.get(), text)) {
    problem = "cannot write " + temp + ": " + ErrnoText();
  } else if (modes.root_owned) {
    problem = GiveToRoot(temp_fd.get());
  } else if (before.exists) {
    problem = KeepOwner(temp_fd.get(), old);
  }
  if (problem.empty() && before.exists) {
    problem = CopyExtendedAttributes(old_fd.get(), temp_fd.get());
  }
  if (problem.empty() && fchmod(temp_fd.get(), mode) != 0) {
    problem = "cannot set the permissions of " + temp + ": " + ErrnoText();
  }
  if (problem.empty() && fsync(temp_fd.get()) != 0) {
    problem = "cannot flush " + temp + ": " + ErrnoText();
  }
  if (temp_fd.Close() != 0 && problem.empty()) {
    problem = "cannot close " + temp + ": " + ErrnoText();
  }
  if (!problem.empty()) {
    unlink(temp.c_str());
    return Failed(problem);
  }

  // The last look: the file must still be the one that was read.
  const WriteResult result = PutInPlace(temp, target, before);
  if (result.status != WriteStatus::kWritten) return result;

  // The rename itself is made durable by flushing the folder.
  const Descriptor folder_fd(open(folder.c_str(), O_RDONLY | O_CLOEXEC));
  if (folder_fd.get() >= 0) fsync(folder_fd.get());
  return result;
}

WriteResult RemoveFileSafely(const fs::path& path, const FileText& before) {
  Descriptor unused;
  const Comparison comparison = CompareWithRead(path, before, unused);
  if (comparison.sameness != Sameness::kSame) return FromComparison(comparison);
  if (before.exists && unlink(path.c_str()) != 0) {
    return Failed("cannot remove it: " + ErrnoText());
  }
  return Written();
}

}  // namespace ostrel::setup
