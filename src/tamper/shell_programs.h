// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_SHELL_PROGRAMS_H_
#define OSTREL_TAMPER_SHELL_PROGRAMS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/expand.h"

// The programs a shell command starts, and whether a host's program starts
// without its hooks: with one of its bypass flags, or with one of its bypass
// variables set for it (the switch table's).
namespace ostrel::tamper {

// A variable set for the program a command starts: its name and value (a
// value with no piece is not known).
struct Setting {
  std::string_view name;
  const shell::Field* value;
};

// The word that names the program the command runs, through env, exec,
// nohup and the like; no value when its name is not known. The NAME=value
// words of env join `settings`, their values held in `values`, which the
// call fills anew and the caller keeps while it reads those settings.
std::optional<std::size_t> ProgramWord(const std::vector<shell::Field>& words,
                                       std::vector<Setting>& settings,
                                       std::vector<shell::Field>& values);

// Whether a setting gives any host's bypass variable a value that bypasses.
bool SetsBypassVariable(std::span<const Setting> settings);

// Whether `program`, at `at` among the words, is a host's program started
// with one of its bypass flags or, through `settings`, variables.
bool StartsWithoutProtection(const std::vector<shell::Field>& words, std::size_t at,
                             std::string_view program, std::span<const Setting> settings);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_SHELL_PROGRAMS_H_
