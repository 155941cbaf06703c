// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_OWNER_READ_H_
#define OSTREL_SETUP_STATUS_OWNER_READ_H_

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::setup {

// The text of a file in a folder that its owner controls (a user's home, a
// project), read with the owner's rights: run by root, a child process that
// acts as the folder's owner reads it, so that no link the owner made leads
// root to a file they could not read themselves. No value when the file is
// not there, is not a regular file or cannot be read.
std::optional<std::string> ReadAsOwner(const std::filesystem::path& file);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_OWNER_READ_H_
