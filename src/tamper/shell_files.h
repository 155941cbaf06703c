// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_SHELL_FILES_H_
#define OSTREL_TAMPER_SHELL_FILES_H_

#include <cstddef>
#include <string_view>

#include "shell/expand.h"

// What a shell command does to the files the protection depends on and to
// the hook itself: output redirected onto them, the commands that write,
// copy, move, remove or edit files in place, and the removal of the hook's
// registration or package.
namespace ostrel::tamper {

// Whether an output redirection of the command writes the hook program, or
// a protected file with text that turns protection off (what the command
// writes is known for cat of a here-document and for echo and printf of
// plain words, and otherwise counts as any text).
bool RedirectsOntoProtection(const shell::ExpandedCommand& command);

// Whether the command, its program named `program` at `at`, changes the
// hook program or a protected file so that protection is off: rm, mv, cp,
// install, ln, tee, sed -i, chmod, truncate, dd and the like.
bool ChangesProtectedFiles(const shell::ExpandedCommand& command, std::size_t at,
                           std::string_view program);

// Whether the command takes the hook out: the set-up tool's remove, or a
// package manager's removal of the hook's package.
bool RemovesTheHook(const shell::ExpandedCommand& command, std::size_t at,
                    std::string_view program);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_SHELL_FILES_H_
