// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/hook_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "setup/registration/named.h"

namespace ostrel::setup {
namespace {

constexpr std::array<Named<ProgramState>, 4> kProgramStateNames = {{
    {"present", ProgramState::kPresent},
    {"missing", ProgramState::kMissing},
    {"not an executable file", ProgramState::kNotExecutable},
    {"not an absolute path, not checked", ProgramState::kNotChecked},
}};

}  // namespace

ProgramState Inspect(const std::filesystem::path& program) {
  if (!program.is_absolute()) return ProgramState::kNotChecked;
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) return ProgramState::kMissing;
  if (!S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0) {
    return ProgramState::kNotExecutable;
  }
  return ProgramState::kPresent;
}

std::string_view NameOf(ProgramState state) { return NameIn(kProgramStateNames, state); }

}  // namespace ostrel::setup
