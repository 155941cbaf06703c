// SPDX-License-Identifier: Apache-2.0
#include "setup/file_metadata.h"

#include <sys/types.h>
#include <sys/xattr.h>
#ifdef __APPLE__
#include <sys/acl.h>
#endif

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace ostrel::setup {
namespace {

// The platform's calls on an open file, in one shape: macOS adds a position
// (for resource forks) and an options word to each.
ssize_t ListNames(int fd, char* names, std::size_t size) {
#ifdef __APPLE__
  return flistxattr(fd, names, size, 0);
#else
  return flistxattr(fd, names, size);
#endif
}

ssize_t GetValue(int fd, const char* name, void* value, std::size_t size) {
#ifdef __APPLE__
  return fgetxattr(fd, name, value, size, 0, 0);
#else
  return fgetxattr(fd, name, value, size);
#endif
}

int SetValue(int fd, const char* name, const void* value, std::size_t size) {
#ifdef __APPLE__
  return fsetxattr(fd, name, value, size, 0, 0);
#else
  return fsetxattr(fd, name, value, size, 0);
#endif
}

// The error for an attribute that is not there.
#ifdef __APPLE__
constexpr int kNoAttribute = ENOATTR;
#else
constexpr int kNoAttribute = ENODATA;
#endif

// A file system that keeps no extended attributes has none to carry.
bool Unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

std::string Problem(std::string_view what, std::string_view name) {
  return "cannot keep the file's extended attribute " + std::string(name) + " (" +
         std::string(what) + ": " + std::strerror(errno) + ")";
}

// Reads a list or a value whose size is asked first; it may grow between the
// two calls, so a short buffer is asked for again.
template <typename Call>
bool ReadSized(Call call, std::vector<char>& buffer) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    buffer.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(buffer.data(), buffer.size());
    if (got >= 0) {
      buffer.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

#ifdef __APPLE__
// macOS keeps a file's access control list apart from its attributes.
std::string CopyAcl(int from, int to) {
  acl_t acl = acl_get_fd_np(from, ACL_TYPE_EXTENDED);
  if (acl == nullptr) return {};  // none, or none kept here
  const int result = acl_set_fd_np(to, acl, ACL_TYPE_EXTENDED);
  const int error = errno;
  acl_free(acl);
  errno = error;
  if (result != 0) return Problem("set", "ACL");
  return {};
}
#endif

}  // namespace

std::string CopyExtendedAttributes(int from, int to) {
  std::vector<char> names;
  const bool listed = ReadSized(
      [from](char* data, std::size_t size) { return ListNames(from, data, size); }, names);
  if (!listed && !Unsupported(errno)) return Problem("list", "names");
  std::vector<char> value;
  for (std::size_t at = 0; listed && at < names.size();) {
    const char* name = names.data() + at;
    const std::size_t length = strnlen(name, names.size() - at);
    at += length + 1;
    if (length == 0) continue;
    const bool read = ReadSized(
        [from, name](char* data, std::size_t size) { return GetValue(from, name, data, size); },
        value);
    if (!read) {
      if (errno == kNoAttribute) continue;  // removed meanwhile
      return Problem("read", name);
    }
    if (SetValue(to, name, value.data(), value.size()) != 0) return Problem("set", name);
  }
#ifdef __APPLE__
  return CopyAcl(from, to);
#else
  return {};
#endif
}

}  // namespace ostrel::setup
