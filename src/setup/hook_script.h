// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_HOOK_SCRIPT_H_
#define OSTREL_SETUP_HOOK_SCRIPT_H_

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::setup {

// The executable hook file for hosts that run a file rather than a command
// line: a POSIX shell script that replaces itself with the hook, so standard
// input, output and the exit status pass straight through.
std::string HookScript(std::string_view command);

// The command line of a script written by HookScript; no value for any other
// text, so that a user's own script is never taken for ours.
std::optional<std::string> HookScriptCommand(std::string_view script);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_HOOK_SCRIPT_H_
