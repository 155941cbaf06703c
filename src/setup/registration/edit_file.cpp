// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/edit_file.h"

#include "setup/files/text_diff.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "qz-ostrel-setup: ";
constexpr std::string_view kUntouched = "; left untouched\n";
constexpr std::string_view kDryRun = "dry run: nothing written\n";
constexpr std::string_view kInactive = "registered but inactive: ";

Outcome WithInactive(Outcome outcome, const fs::path& file, std::string_view inactive) {
  if (inactive.empty() || outcome.status != kExitOk) return outcome;
  outcome.status = kExitRefused;
  outcome.err += std::string(kProgram) + file.string() + ": " + std::string(kInactive) +
                 std::string(inactive) + "\n";
  return outcome;
}

std::string DiffOf(const fs::path& file, const FileText& current, const EditPlan& plan) {
  const std::string name = file.string();
  return LineDiff(current.text, plan.after, current.exists ? name : name + " (absent)",
                  plan.remove_file ? name + " (removed)" : name);
}

}  // namespace

Outcome Refusal(const fs::path& file, std::string_view problem) {
  Outcome outcome;
  outcome.status = kExitRefused;
  outcome.err =
      std::string(kProgram) + file.string() + ": " + std::string(problem) + std::string(kUntouched);
  return outcome;
}

EditPlan Refused(const fs::path& file, std::string_view problem) {
  EditPlan plan;
  plan.final = Refusal(file, problem);
  return plan;
}

EditPlan NothingToDo(std::string_view what, const fs::path& file, std::string_view inactive) {
  EditPlan plan;
  plan.final = Outcome{};
  plan.final->out = std::string(what) + ", nothing to change: " + file.string() + "\n";
  plan.inactive = inactive;
  return plan;
}

Outcome EditFile(const fs::path& file, const EditOptions& options, const EditPlanner& planner) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    const FileText current = ReadFileText(file);
    if (!current.problem.empty()) return Refusal(file, current.problem);
    const EditPlan plan = planner(current);
    if (plan.final) return WithInactive(*plan.final, file, plan.inactive);
    if (const std::string refusal = WriteRefusal(file); !refusal.empty()) {
      return Refusal(file, refusal);
    }
    if (options.dry_run) {
      Outcome outcome;
      outcome.changed = true;
      outcome.out = DiffOf(file, current, plan) + std::string(kDryRun);
      return WithInactive(outcome, file, plan.inactive);
    }
    const WriteResult written = plan.remove_file
                                    ? RemoveFileSafely(file, current)
                                    : WriteFileSafely(file, current, plan.after,
                                                      {.new_mode = plan.new_mode,
                                                       .required_bits = plan.required_bits,
                                                       .root_owned = options.root_owned});
    if (written.status == WriteStatus::kFailed) return Refusal(file, written.problem);
    if (written.status == WriteStatus::kWritten) {
      Outcome outcome;
      outcome.changed = true;
      outcome.out = plan.done;
      return WithInactive(outcome, file, plan.inactive);
    }
  }
  return Refusal(file, "changed each time it was read (" + std::to_string(kWriteAttempts) +
                           " times) while this edit was being made");
}

}  // namespace ostrel::setup
