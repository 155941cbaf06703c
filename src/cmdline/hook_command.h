// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_HOOK_COMMAND_H_
#define OSTREL_CMDLINE_HOOK_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/arguments.h"

// The hook's command line as a host's file holds it: one line of shell that
// a host runs.
namespace ostrel::cmdline {

// The hook's command line for a host: the hook's path, --agent and the
// endpoint, given with --endpoint-hex when the path is not shell-safe.
std::string BuildHookCommand(std::string_view hook_path, std::string_view agent,
                             std::string_view endpoint);

// A simple command line read back: the program it runs and its words after
// the program.
struct ReadCommand {
  std::string program;             // as the shell hands it over; empty when none
  std::vector<std::string> words;  // the words after the program
  // The words as the hook reads them, were the program the hook.
  Arguments HookArguments() const;
};

// The program and words of a simple command line (see SplitShellWords), after
// "exec" when it starts so. No value when the shell would read it as more than
// words.
std::optional<ReadCommand> ReadCommandLine(std::string_view command);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_HOOK_COMMAND_H_
