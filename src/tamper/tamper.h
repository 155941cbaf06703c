// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_TAMPER_H_
#define OSTREL_TAMPER_TAMPER_H_

#include "tool_call/tool_call.h"

// Whether a tool call would turn the agent's own protection off. The hook
// refuses such a call itself, without asking the protection agent: only the
// user may make that change, by hand. A pure function of the call: it reads
// no file and no environment.
namespace ostrel::tamper {

// True for a file tool's write, edit or patch of a protected file (a host's
// registration, settings, hooks, plugin, trusted-folders or variables file)
// that turns hooks off, names a bypass variable, or drops our registration;
// and for a shell command that does the same, starts a host's program with a
// bypass flag or variable, or removes or replaces the hook program. A call
// that names none of these is told apart by a scan of its texts alone.
bool WouldTurnProtectionOff(const ToolCall& call);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_TAMPER_H_
