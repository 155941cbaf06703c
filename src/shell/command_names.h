// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_COMMAND_NAMES_H_
#define OSTREL_SHELL_COMMAND_NAMES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/expand.h"

// The commands whose meaning the expander follows, known by the word the
// shell makes of their name.
namespace ostrel::shell {

// Whether the command name (a path or a bare name) runs a POSIX-like shell.
bool IsShellName(std::string_view name);

// export, local, declare, typeset, readonly: their arguments assign.
bool IsDeclaration(std::string_view name);

// A shell's long option that takes the next word as its argument.
bool ShellLongOptionTakesArgument(std::string_view option);

// When the command at `at` runs another command given in its arguments
// (env, exec, command, nohup, sudo, timeout, xargs and the like), where that
// command's name stands; no value otherwise or when it cannot be told.
std::optional<std::size_t> WrappedCommand(const std::vector<Field>& words, std::size_t at);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_COMMAND_NAMES_H_
