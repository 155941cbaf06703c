// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_IDENTITY_H_
#define OSTREL_SETUP_FILES_IDENTITY_H_

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::setup {

// Root's user and group ids.
inline constexpr uid_t kRoot = 0;
inline constexpr gid_t kRootGroup = 0;

// Whether the process runs as root.
bool RunsAsRoot();

// Makes the process act as the user who owns `folder` (or, when it does not
// exist yet, its nearest existing parent) when it runs as root and that user
// is not root: their groups, group id and user id, for good. The kernel then
// refuses whatever that user could not do, a symbolic link to a file the user
// could not write among it. Empty when done or when there is nothing to do,
// else why it cannot be done.
std::string ActAsOwnerOf(const std::filesystem::path& folder);

// Makes the process, when it runs as root, act as the named user for good.
// Empty when done or when not root, else why it cannot be done.
std::string ActAsUser(const std::string& name);

// The owner of `folder`, or of its nearest existing parent; no value when
// none can be looked at.
std::optional<uid_t> OwnerOf(const std::filesystem::path& folder);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_IDENTITY_H_
