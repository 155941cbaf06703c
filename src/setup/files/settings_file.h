// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_SETTINGS_FILE_H_
#define OSTREL_SETUP_FILES_SETTINGS_FILE_H_

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::setup {

// What reading a host's file found, and enough to tell later whether the file
// is still the one that was read.
struct FileText {
  bool exists = false;
  std::string text;
  std::string problem;  // why it could not be read; empty when it was
  // The file as read, links followed: which file it was and how long.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
};

// The bytes of a file, links followed; an absent file is no problem.
FileText ReadFileText(const std::filesystem::path& path);

// Why a file may not be replaced (read-only, no permission, more than one
// hard link); empty when it may or does not exist.
std::string WriteRefusal(const std::filesystem::path& path);

enum class WriteStatus { kWritten, kChangedSinceRead, kFailed };
struct WriteResult {
  WriteStatus status = WriteStatus::kFailed;
  std::string problem;  // for kFailed (and a short text for kChangedSinceRead)
};

// How a written file's owner and permissions are set.
struct WriteModes {
  mode_t new_mode = 0666;    // a new file's permissions, less the umask
  mode_t required_bits = 0;  // added to the permissions in any case
  bool root_owned = false;   // given to root, not the old file's owner (the system scope)
};

// Replaces the file that `path` names (links followed, so a link stays a
// link) with `text` only when, just before the rename, it is still the file
// `before` describes (or still absent when `before.exists` is false). A
// temporary file in the same folder is written, given the old file's owner,
// group, permissions and extended attributes (or `modes.new_mode` less the
// umask for a new file), with `modes.required_bits` added, flushed to disk
// and renamed over it. Missing folders are created. Temporary files that an
// earlier, killed run left beside the file are removed.
WriteResult WriteFileSafely(const std::filesystem::path& path, const FileText& before,
                            std::string_view text, const WriteModes& modes = {});

// Removes the file only when it is still the one `before` describes.
WriteResult RemoveFileSafely(const std::filesystem::path& path, const FileText& before);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_SETTINGS_FILE_H_
