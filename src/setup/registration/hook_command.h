// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_
#define OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>

// Recognising the set-up tool's own entries by the command line they run; the
// command line itself, written and read, is the hook's (cmdline/).
namespace ostrel::setup {

// The program a simple command line runs (see cmdline::SplitShellWords),
// after "exec" when it starts so; empty when there is none.
std::string CommandProgram(std::string_view command);

// What a command line of ours runs.
struct HookCommandParts {
  std::string program;  // the hook's path as written
  // The socket path the hook uses, read by the hook's own parser; no value
  // when the hook would not use one: without a host id and a socket path
  // (none given, or bad hex) it prints its usage line instead.
  std::optional<std::string> endpoint;
};

// The parts of a command line when it is ours: split the way the hosts' shell
// splits it, it runs the hook (a program whose base name is qz-ostrel-hook,
// or exactly `hook_path` when that is given), perhaps after "exec", followed
// only by the hook's own options, each with its value. No value otherwise:
// a line with words the hook would skip is not one this tool wrote, so it is
// left alone.
std::optional<HookCommandParts> ReadOurCommand(std::string_view command,
                                               std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_HOOK_COMMAND_H_
