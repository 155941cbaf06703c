// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_SHELL_TAMPER_H_
#define OSTREL_TAMPER_SHELL_TAMPER_H_

#include <string_view>

// Shell commands that would turn the agent's protection off, read with the
// shell-word pass (quotes removed, the script's own values substituted,
// scripts inside it read): a host's program started with a bypass flag or
// variable, a protected file written, copied over or removed, the hook
// program removed or replaced, the hook's package or registration removed.
namespace ostrel::tamper {

bool CommandTurnsProtectionOff(std::string_view script);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_SHELL_TAMPER_H_
