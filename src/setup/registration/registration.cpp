// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/registration.h"

#include <sys/stat.h>

#include <cstdlib>

#include "setup/files/settings_file.h"
#include "setup/files/text_diff.h"
#include "setup/json/scan.h"
#include "setup/registration/hook_command.h"
#include "setup/registration/hook_script.h"
#include "setup/registration/plugin_file.h"
#include "setup/registration/system_scope.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewScriptMode = 0777;
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;
constexpr std::string_view kProgram = "qz-ostrel-setup: ";
constexpr std::string_view kUntouched = "; left untouched\n";
constexpr std::string_view kDryRun = "dry run: nothing written\n";
constexpr std::string_view kInactive = "registered but inactive: ";
constexpr std::string_view kNotExecutable = "the file is not executable";
constexpr std::string_view kExec = "exec ";
constexpr std::string_view kOlderPlugin =
    "a plugin written by qz-ostrel-setup, edited or from another version (install replaces it)";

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

namespace {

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

Outcome EditFile(const fs::path& file, bool dry_run, const EditPlanner& planner) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    const FileText current = ReadFileText(file);
    if (!current.problem.empty()) return Refusal(file, current.problem);
    const EditPlan plan = planner(current);
    if (plan.final) return WithInactive(*plan.final, file, plan.inactive);
    if (const std::string refusal = WriteRefusal(file); !refusal.empty()) {
      return Refusal(file, refusal);
    }
    if (dry_run) {
      Outcome outcome;
      outcome.out = DiffOf(file, current, plan) + std::string(kDryRun);
      return WithInactive(outcome, file, plan.inactive);
    }
    const WriteResult written =
        plan.remove_file
            ? RemoveFileSafely(file, current)
            : WriteFileSafely(file, current, plan.after, plan.new_mode, plan.required_bits);
    if (written.status == WriteStatus::kFailed) return Refusal(file, written.problem);
    if (written.status == WriteStatus::kWritten) {
      Outcome outcome;
      outcome.out = plan.done;
      return WithInactive(outcome, file, plan.inactive);
    }
  }
  return Refusal(file, "changed each time it was read (" + std::to_string(kWriteAttempts) +
                           " times) while this edit was being made");
}

namespace {

bool IsExecutable(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

std::string Report(std::string_view what, const fs::path& file, std::string_view command) {
  return std::string(what) + file.string() + "\n  " + std::string(command) + "\n";
}

EditPlan PlanScriptInstall(const fs::path& file, const FileText& current,
                           std::string_view command) {
  if (command.find_first_of("\r\n") != std::string_view::npos) {
    return Refused(file, "the hook's path holds a line break, which a hook file cannot carry");
  }
  const std::optional<ScriptCommand> ours =
      HookScriptCommand(current.text, CommandProgram(command));
  if (current.exists && !ours) {
    return Refused(file, "exists and is not a hook file written by qz-ostrel-setup");
  }
  const bool executable = IsExecutable(file);
  if (ours && ours->command == command && executable) return NothingToDo("already installed", file);
  EditPlan plan;
  if (ours) {
    // Only the line that runs the hook changes; the user's comments stay.
    plan.after = current.text.substr(0, ours->line.begin) + std::string(kExec) +
                 std::string(command) + current.text.substr(ours->line.end);
  } else {
    plan.after = HookScript(command);
  }
  plan.new_mode = kNewScriptMode;
  plan.required_bits = kExecuteBits;
  plan.done = Report(ours ? "updated: " : "installed: ", file, command);
  return plan;
}

// Removes a file that is wholly ours (the hook script, the plugin).
EditPlan RemoveWholeFile(const fs::path& file) {
  EditPlan plan;
  plan.remove_file = true;
  plan.done = "removed: " + file.string() + "\n";
  return plan;
}

EditPlan PlanScriptRemove(const fs::path& file, const FileText& current,
                          std::string_view hook_path) {
  if (!current.exists || !HookScriptCommand(current.text, hook_path)) {
    return NothingToDo("not registered", file);
  }
  return RemoveWholeFile(file);
}

EditPlan PlanPluginInstall(const Host& host, const fs::path& file, const FileText& current,
                           std::string_view command) {
  const std::optional<HookCommandParts> parts = ReadOurCommand(command);
  if (!parts || !parts->endpoint) return Refused(file, "cannot read the hook's command line");
  const std::string plugin = PluginFile(PluginValuesFor(parts->program, host.id, *parts->endpoint));
  if (current.exists) {
    if (ReadPluginFile(current.text).match == PluginMatch::kNotOurs) {
      return Refused(file, "exists and is not a plugin written by qz-ostrel-setup");
    }
    if (current.text == plugin) return NothingToDo("already installed", file);
  }
  EditPlan plan;
  plan.after = plugin;
  plan.done = Report(current.exists ? "updated: " : "installed: ", file, command);
  return plan;
}

EditPlan PlanPluginRemove(const fs::path& file, const FileText& current) {
  if (!current.exists) return NothingToDo("not registered", file);
  if (ReadPluginFile(current.text).match == PluginMatch::kNotOurs) {
    return NothingToDo("not registered (the file there is not one qz-ostrel-setup wrote)", file);
  }
  return RemoveWholeFile(file);
}

EditPlan PlanInstall(const Host& host, const fs::path& file, const FileText& current,
                     std::string_view command) {
  if (host.setup.layout == Layout::kScript) return PlanScriptInstall(file, current, command);
  if (host.setup.layout == Layout::kPlugin) return PlanPluginInstall(host, file, current, command);
  const EditResult edit = InstallEntry(current.text, host, command);
  if (!edit.problem.empty()) return Refused(file, edit.problem);
  if (current.exists && edit.text == current.text) {
    return NothingToDo("already installed", file, edit.inactive);
  }
  EditPlan plan;
  plan.after = edit.text;
  plan.done = Report(edit.updated ? "updated: " : "installed: ", file, command);
  plan.inactive = edit.inactive;
  return plan;
}

// Whether a text holds an empty object and nothing else.
bool IsEmptyObject(std::string_view text, bool comments) {
  const JsonSyntax syntax{.comments = comments};
  const ScannedJson scanned = ScanJson(text, syntax);
  return scanned.problem.empty() && scanned.root && scanned.root->kind == JsonKind::kObject &&
         ObjectMembers(text, *scanned.root, syntax).empty();
}

EditPlan PlanRemove(const Host& host, const fs::path& file, const FileText& current,
                    std::string_view hook_path) {
  if (host.setup.layout == Layout::kScript) return PlanScriptRemove(file, current, hook_path);
  if (host.setup.layout == Layout::kPlugin) return PlanPluginRemove(file, current);
  if (!current.exists) return NothingToDo("not registered", file);
  const EditResult edit = RemoveEntries(current.text, host, hook_path);
  if (!edit.problem.empty()) return Refused(file, edit.problem);
  if (edit.found == 0) return NothingToDo("not registered", file);
  // A drop-in of ours that holds nothing else once our entry is gone goes.
  if (host.setup.drop_in && IsEmptyObject(edit.text, host.setup.comments)) {
    return RemoveWholeFile(file);
  }
  EditPlan plan;
  plan.after = edit.text;
  plan.done = "removed " + std::to_string(edit.found) +
              (edit.found == 1 ? " entry: " : " entries: ") + file.string() + "\n";
  return plan;
}

}  // namespace

std::string_view NameOf(Scope scope) { return NameIn(kScopeNames, scope); }

HostFile FindHostFile(const Host& host, Scope scope, const fs::path& project_dir,
                      const fs::path& system_root) {
  if (scope == Scope::kSystem) return FindSystemFile(host, system_root);
  HostFile result;
  if (scope == Scope::kProject) {
    if (host.setup.project_file.empty()) {
      result.problem = std::string(host.id) + " reads hooks only from the user's folder";
    } else {
      result.path = project_dir / host.setup.project_file;
    }
    return result;
  }
  if (!host.setup.home_variable.empty()) {
    const char* folder = std::getenv(std::string(host.setup.home_variable).c_str());
    if (folder != nullptr && *folder != '\0') {
      if (!fs::path(folder).is_absolute()) {
        result.problem = std::string(host.setup.home_variable) + " is not an absolute path: \"" +
                         std::string(folder) + "\"";
        return result;
      }
      result.path = fs::path(folder) / host.setup.user_file;
      return result;
    }
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    result.problem = "HOME is not set";
    return result;
  }
  if (!fs::path(home).is_absolute()) {
    result.problem = "HOME is not an absolute path: \"" + std::string(home) + "\"";
    return result;
  }
  result.path = fs::path(home) / host.setup.home_folder / host.setup.user_file;
  return result;
}

Outcome Install(const Host& host, const fs::path& file, std::string_view command, bool dry_run) {
  return EditFile(file, dry_run, [&](const FileText& current) {
    return PlanInstall(host, file, current, command);
  });
}

Outcome Remove(const Host& host, const fs::path& file, bool dry_run, std::string_view hook_path) {
  return EditFile(file, dry_run, [&](const FileText& current) {
    return PlanRemove(host, file, current, hook_path);
  });
}

Registration FindRegistration(const Host& host, const fs::path& file, std::string_view hook_path) {
  Registration registration;
  const FileText current = ReadFileText(file);
  registration.exists = current.exists;
  registration.problem = current.problem;
  if (!current.exists || !current.problem.empty()) return registration;
  if (host.setup.layout == Layout::kScript) {
    if (const auto ours = HookScriptCommand(current.text, hook_path)) {
      registration.entries.push_back(
          {ours->command, IsExecutable(file) ? std::string() : std::string(kNotExecutable)});
    }
    return registration;
  }
  if (host.setup.layout == Layout::kPlugin) {
    const ReadPlugin plugin = ReadPluginFile(current.text);
    if (plugin.values) {
      registration.entries.push_back({PluginCommand(*plugin.values), {}});
    } else if (plugin.match == PluginMatch::kMarked) {
      registration.entries.push_back({std::string(kOlderPlugin), {}});
    } else {
      registration.foreign = true;
    }
    return registration;
  }
  EntryScan scan = FindEntries(current.text, host, hook_path);
  registration.problem = std::move(scan.problem);
  registration.entries = std::move(scan.entries);
  return registration;
}

}  // namespace ostrel::setup
