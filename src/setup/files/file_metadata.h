// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_FILE_METADATA_H_
#define OSTREL_SETUP_FILES_FILE_METADATA_H_

#include <string>

namespace ostrel::setup {

// Gives the open file `to` every extended attribute of the open file `from`
// (on Linux POSIX ACLs are among them; on macOS the extended ACL is copied
// beside them). Empty when done, else what could not be carried and why.
std::string CopyExtendedAttributes(int from, int to);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_FILE_METADATA_H_
