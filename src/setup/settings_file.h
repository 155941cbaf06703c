// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_SETTINGS_FILE_H_
#define OSTREL_SETUP_SETTINGS_FILE_H_

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::setup {

// What reading a host's file found.
struct FileText {
  bool exists = false;
  std::string text;
  std::string problem;  // why it could not be read; empty when it was
};

// The bytes of a file; an absent file is no problem.
FileText ReadFileText(const std::filesystem::path& path);

// The file a path finally names once symbolic links are followed; the path
// itself when it is not a link. A dangling link gives its target.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Why a file may not be replaced (no write permission, read-only); empty
// when it may or does not exist.
std::string WriteRefusal(const std::filesystem::path& path);

// Replaces the file that `path` names (links followed, so a link stays a
// link) with `text`: a temporary file in the same folder is written,
// flushed to disk and renamed over it, keeping the old file's permissions,
// or `new_mode` (less the umask) for a file that did not exist, and adding
// `required_bits` to either. Missing folders are created. The problem, or no
// value on success.
std::optional<std::string> WriteFileSafely(const std::filesystem::path& path, std::string_view text,
                                           mode_t new_mode, mode_t required_bits = 0);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_SETTINGS_FILE_H_
