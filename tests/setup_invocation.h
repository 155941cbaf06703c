// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_SETUP_INVOCATION_H_
#define OSTREL_TESTS_SETUP_INVOCATION_H_

#include <string>
#include <string_view>

#include "cmdline/hook_command.h"
#include "setup/registration/hook_command.h"
#include "setup/registration/outcome.h"

namespace ostrel::testing {

// The invocation behind a command line that a test writes out in full: the
// hook is the program the line runs, the agent and endpoint are its options'
// values. A line that is not the hook's (say "C") is its own hook.
inline setup::Invocation InvocationOf(std::string_view command) {
  setup::Invocation invocation;
  invocation.command = command;
  if (const auto read = cmdline::ReadCommandLine(command)) {
    invocation.hook = read->program;
    const cmdline::Arguments arguments = read->HookArguments();
    invocation.agent = arguments.agent;
    invocation.endpoint = arguments.endpoint.value_or("");
  }
  return invocation;
}

// Options for an edit that writes, and for a dry run.
inline constexpr setup::EditOptions kWrite{};
inline constexpr setup::EditOptions kDryRun{.dry_run = true};

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_SETUP_INVOCATION_H_
