// SPDX-License-Identifier: Apache-2.0
#include "setup/files/file_metadata.h"

#include <sys/types.h>
#include <sys/xattr.h>
#ifdef __APPLE__
#include <sys/acl.h>
#endif

#include <algorithm>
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

int RemoveValue(int fd, const char* name) {
#ifdef __APPLE__
  return fremovexattr(fd, name, 0);
#else
  return fremovexattr(fd, name);
#endif
}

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

// The names of a file's extended attributes: none on a file system that
// keeps none; false, errno set, when they cannot be listed.
bool Names(int fd, std::vector<std::string>& names) {
  std::vector<char> list;
  if (!ReadSized([fd](char* data, std::size_t size) { return ListNames(fd, data, size); }, list)) {
    return Unsupported(errno);
  }
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t length = strnlen(list.data() + at, list.size() - at);
    if (length > 0) names.emplace_back(list.data() + at, length);
    at += length + 1;
  }
  return true;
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
  std::vector<std::string> wanted;
  std::vector<std::string> present;
  if (!Names(from, wanted)) return Problem("list", "names");
  if (!Names(to, present)) return Problem("list", "names");
  // What the new file got from its folder (a default ACL, say) and the old
  // one does not have is taken away.
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (RemoveValue(to, name.c_str()) != 0 && errno != kNoAttribute) {
      return Problem("remove", name);
    }
  }
  std::vector<char> value;
  std::vector<char> existing;
  for (const std::string& name : wanted) {
    const char* c_name = name.c_str();
    const bool read = ReadSized(
        [from, c_name](char* data, std::size_t size) { return GetValue(from, c_name, data, size); },
        value);
    if (!read) {
      if (errno == kNoAttribute) continue;  // removed meanwhile
      return Problem("read", name);
    }
    // A value the new file already has (a security label the folder gives
    // every new file, say) is left as it is: setting it may need a privilege.
    const bool has = ReadSized(
        [to, c_name](char* data, std::size_t size) { return GetValue(to, c_name, data, size); },
        existing);
    if (has && existing == value) continue;
    if (SetValue(to, c_name, value.data(), value.size()) != 0) return Problem("set", name);
  }
#ifdef __APPLE__
  return CopyAcl(from, to);
#else
  return {};
#endif
}

}  // namespace ostrel::setup
