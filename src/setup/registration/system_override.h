// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_
#define OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_

#include <string>
#include <string_view>

#include "host/host.h"
#include "setup/registration/places.h"

namespace ostrel::setup {

// Why a setting in the user's own file (`user_text`) stops the host from
// running the system file's hook `command`, given what the system file
// (`system_text`) says; empty when nothing does, and when the system file
// holds a lock (switches.h) or a setting of the host's that wins over the
// user's switch. Both are read with the span
// reader, comments allowed: a text it refuses (not JSON, or a member twice on
// the way to a switch) says nothing.
std::string SystemHookOverride(const Host& host, std::string_view system_text,
                               std::string_view user_text, std::string_view command);

// The same for the user running this program: reads the user's file that
// holds the host's switch, found from `places`, against the system file's
// text as already read, and the locks of the host's system layer in their
// own files (Codex's requirements.toml). Empty when nothing stops it.
std::string SystemHookOverrideForUser(const Host& host, const Places& places,
                                      std::string_view system_text, std::string_view command);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_SYSTEM_OVERRIDE_H_
