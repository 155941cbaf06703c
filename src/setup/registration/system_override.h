// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_
#define OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "host/host.h"

namespace ostrel::setup {

// Why a setting in the user's own file (`user_text`) stops the host from
// running the system file's hook `command`, given what the system file
// (`system_text`) says; empty when nothing does. Text that is not JSON says
// nothing.
std::string SystemHookOverride(const Host& host, std::string_view system_text,
                               std::string_view user_text, std::string_view command);

// The same for the user running this program: reads the system file and the
// user's file that holds the host's switch. Empty when nothing stops it.
std::string SystemHookOverrideForUser(const Host& host, const std::filesystem::path& system_file,
                                      std::string_view command);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_
