// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_HOOK_SCRIPT_H_
#define OSTREL_SETUP_REGISTRATION_HOOK_SCRIPT_H_

#include <optional>
#include <string>
#include <string_view>

#include "setup/json/scan.h"

namespace ostrel::setup {

// The executable hook file for hosts that run a file rather than a command
// line: a POSIX shell script that replaces itself with the hook, so standard
// input, output and the exit status pass straight through.
std::string HookScript(std::string_view command);

// What the line that runs the hook starts with.
inline constexpr std::string_view kExec = "exec ";

// The line of a hook file that runs the hook.
struct ScriptCommand {
  std::string command;  // the line without "exec "
  Span line;            // where the line is in the script, without its line end
};

// The command line of a script that does nothing but run our hook (see
// ReadOurCommand): a "#!/bin/sh" line, then blank and comment lines and one
// line that runs the hook. No value for any other text, so that a user's own
// script is never taken for ours.
std::optional<ScriptCommand> HookScriptCommand(std::string_view script,
                                               std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_HOOK_SCRIPT_H_
