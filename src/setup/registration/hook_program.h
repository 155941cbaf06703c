// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_HOOK_PROGRAM_H_
#define OSTREL_SETUP_REGISTRATION_HOOK_PROGRAM_H_

#include <filesystem>
#include <string_view>

// Whether a program (the hook, or a hook file of ours) can be run: one rule
// for install, status and the hook files.
namespace ostrel::setup {

enum class ProgramState {
  kPresent,        // a regular file this user may run
  kMissing,        // nothing there
  kNotExecutable,  // something there that this user cannot run
  kNotChecked,     // a relative path, which the host resolves its own way
};

ProgramState Inspect(const std::filesystem::path& program);

// The state's words in status: "present", "missing", ...
std::string_view NameOf(ProgramState state);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_HOOK_PROGRAM_H_
