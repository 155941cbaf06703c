// SPDX-License-Identifier: Apache-2.0
#include "tamper/shell_tamper.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/command_names.h"
#include "shell/expand.h"
#include "tamper/command_words.h"
#include "tamper/shell_files.h"
#include "tamper/shell_programs.h"
#include "text/path_name.h"

namespace ostrel::tamper {
namespace {

using shell::ExpandedAssignment;
using shell::ExpandedCommand;
using shell::Field;

// Reads each command the shell-word pass gives, at every depth, until one
// turns protection off.
class TamperSink : public shell::ExpansionSink {
 public:
  bool Refused() const { return refused_; }

  bool WantsCommandParts() const override { return true; }

  void OnValue(const Field& /*value*/, int /*depth*/, std::string_view /*via*/) override {}

  void OnCommand(const ExpandedCommand& command, int /*depth*/, std::string_view /*via*/) override {
    if (!refused_) refused_ = Refuses(command);
  }

 private:
  bool Refuses(const ExpandedCommand& command) {
    const bool declaration =
        !command.words.empty() && shell::IsDeclaration(Tail(command.words.front()));
    if (declaration) {
      // Exported for every program the script starts after it, and for a
      // shell session that outlives the call.
      for (const ExpandedAssignment& a : command.assignments) {
        exported_.emplace_back(a.name, a.value);
      }
    }
    std::vector<Setting> settings = Settings(command);
    if (declaration && SetsBypassVariable(settings)) return true;
    if (RedirectsOntoProtection(command)) return true;
    const std::optional<std::size_t> at = ProgramWord(command.words, settings, env_values_);
    if (!at) return false;
    const std::string_view program = path_name::LastComponent(Tail(command.words[*at]));
    return StartsWithoutProtection(command.words, *at, program, settings) ||
           ChangesProtectedFiles(command, *at, program) || RemovesTheHook(command, *at, program);
  }

  // The variables set for the command: its own assignments and those the
  // script exported before it.
  std::vector<Setting> Settings(const ExpandedCommand& command) const {
    std::vector<Setting> settings;
    for (const ExpandedAssignment& a : command.assignments) settings.push_back({a.name, &a.value});
    for (const auto& [name, value] : exported_) settings.push_back({name, &value});
    return settings;
  }

  bool refused_ = false;
  std::vector<std::pair<std::string, Field>> exported_;
  std::vector<Field> env_values_;
};

}  // namespace

bool CommandTurnsProtectionOff(std::string_view script) {
  TamperSink sink;
  shell::ExpandScriptInto(script, shell::kMaxScriptDepth, shell::ExpansionBudget(script.size()),
                          sink);
  return sink.Refused();
}

}  // namespace ostrel::tamper
