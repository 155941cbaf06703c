// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_
#define OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

// The hook's command line in the set-up tool: built once for an install, and
// read back from the entries found in a host's file, which is the only place
// a command line is taken apart (with the hook's own reader, cmdline/).
namespace ostrel::setup {

// What an install registers: the hook, the host id and the endpoint it is
// run with, and the command line each host's file holds, built from them.
struct Invocation {
  std::string hook;      // the hook's path, as the command line names it
  std::string agent;     // the host id given with --agent
  std::string endpoint;  // the agent's socket path
  std::string command;   // the line a host's file holds
};

// What ends the command line of a host that refuses the call when its hook
// exits non-zero: the hook itself always exits 0, so this changes only what
// happens when the hook cannot run at all (its program is gone, as after the
// package is removed with the registration in place): the line still exits 0
// and the call runs, as the hook's own fail-open rule wants.
inline constexpr std::string_view kExitZeroWithoutHook = " || true";

// The invocation of the hook at `hook` for the host `host`, whose id is the
// hook's --agent value.
Invocation MakeInvocation(std::string hook, const Host& host, std::string endpoint);

// What a command line of ours runs.
struct HookCommandParts {
  std::string program;             // the hook's path as written
  std::vector<std::string> words;  // the words after it
  std::string agent;               // the host id given with --agent; empty when none
  // The socket path the hook uses, read by the hook's own parser; no value
  // when the hook would not use one: without a host id and a socket path
  // (none given, or bad hex) it prints its usage line instead.
  std::optional<std::string> endpoint;
};

// The parts of a command line when it is ours: split the way the hosts' shell
// splits it, it runs the hook (a program whose base name is qz-ostrel-hook,
// or exactly `hook_path` when that is given), perhaps after "exec", followed
// only by the hook's own options, each with its value, perhaps then
// kExitZeroWithoutHook (for any host). No value otherwise:
// a line with words the hook would skip is not one this tool wrote, so it is
// left alone.
std::optional<HookCommandParts> ReadOurCommand(std::string_view command,
                                               std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_
