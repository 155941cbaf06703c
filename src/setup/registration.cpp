// SPDX-License-Identifier: Apache-2.0
#include "setup/registration.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "setup/hook_script.h"
#include "setup/json_edit.h"
#include "setup/settings_file.h"
#include "setup/text_diff.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewSettingsMode = 0666;
constexpr mode_t kNewScriptMode = 0777;
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;
constexpr std::string_view kProgram = "qz-ostrel-setup: ";
constexpr std::string_view kUntouched = "; left untouched\n";
constexpr std::string_view kDryRun = "dry run: nothing written\n";

// A host file's text before and after a change.
struct Change {
  std::string before;
  std::string after;
  bool existed = false;
};

Outcome Refusal(const fs::path& file, std::string_view problem) {
  Outcome outcome;
  outcome.status = kExitRefused;
  outcome.err =
      std::string(kProgram) + file.string() + ": " + std::string(problem) + std::string(kUntouched);
  return outcome;
}

Outcome NothingToDo(std::string_view what, const fs::path& file) {
  Outcome outcome;
  outcome.out = std::string(what) + ", nothing to change: " + file.string() + "\n";
  return outcome;
}

std::string DiffOf(const fs::path& file, const Change& change) {
  const std::string name = file.string();
  return LineDiff(change.before, change.after, change.existed ? name : name + " (absent)",
                  change.after.empty() ? name + " (removed)" : name);
}

// Writes the change, or with `dry_run` prints it; `done` heads the report.
Outcome Apply(const fs::path& file, const FileText& current, const Change& change, bool dry_run,
              mode_t new_mode, mode_t required_bits, std::string done) {
  Outcome outcome;
  if (dry_run) {
    outcome.out = DiffOf(file, change) + std::string(kDryRun);
    return outcome;
  }
  if (const std::string refusal = WriteRefusal(file); !refusal.empty()) {
    return Refusal(file, refusal);
  }
  const WriteResult written = WriteFileSafely(file, current, change.after, new_mode, required_bits);
  if (written.status != WriteStatus::kWritten) return Refusal(file, written.problem);
  outcome.out = std::move(done);
  return outcome;
}

bool IsExecutable(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 && (info.st_mode & S_IXUSR) != 0;
}

Outcome InstallScript(const fs::path& file, const FileText& current, std::string_view command,
                      bool dry_run) {
  const std::optional<std::string> ours = HookScriptCommand(current.text);
  if (current.exists && !ours) {
    return Refusal(file, "exists and is not a hook file written by qz-ostrel-setup");
  }
  if (ours && *ours == command && IsExecutable(file)) return NothingToDo("already installed", file);
  const Change change{current.text, HookScript(command), current.exists};
  return Apply(file, current, change, dry_run, kNewScriptMode, kExecuteBits,
               std::string(ours ? "updated: " : "installed: ") + file.string() + "\n  " +
                   std::string(command) + "\n");
}

Outcome RemoveScript(const fs::path& file, const FileText& current, bool dry_run) {
  if (!current.exists || !HookScriptCommand(current.text))
    return NothingToDo("not registered", file);
  Outcome outcome;
  if (dry_run) {
    outcome.out = DiffOf(file, {current.text, "", true}) + std::string(kDryRun);
    return outcome;
  }
  const WriteResult removed = RemoveFileSafely(file, current);
  if (removed.status != WriteStatus::kWritten) return Refusal(file, removed.problem);
  outcome.out = "removed: " + file.string() + "\n";
  return outcome;
}

}  // namespace

HostFile FindHostFile(const HostSpec& host, Scope scope, const fs::path& project_dir) {
  HostFile result;
  if (scope == Scope::kProject) {
    if (host.project_file.empty()) {
      result.problem = std::string(host.name) + " reads hooks only from the user's folder";
    } else {
      result.path = project_dir / host.project_file;
    }
    return result;
  }
  if (!host.home_variable.empty()) {
    const char* folder = std::getenv(std::string(host.home_variable).c_str());
    if (folder != nullptr && *folder != '\0') {
      if (!fs::path(folder).is_absolute()) {
        result.problem = std::string(host.home_variable) + " is not an absolute path: \"" +
                         std::string(folder) + "\"";
        return result;
      }
      result.path = fs::path(folder) / host.user_file;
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
  result.path = fs::path(home) / host.home_folder / host.user_file;
  return result;
}

Outcome Install(const HostSpec& host, const fs::path& file, std::string_view command,
                bool dry_run) {
  const FileText current = ReadFileText(file);
  if (!current.problem.empty()) return Refusal(file, current.problem);
  if (host.layout == Layout::kScript) return InstallScript(file, current, command, dry_run);

  const ParsedSettings parsed = ParseSettings(current.text);
  if (!parsed.document) return Refusal(file, parsed.problem);
  Json document = *parsed.document;
  const EditResult edit = InstallEntry(document, host, command);
  if (!edit.problem.empty()) return Refusal(file, edit.problem);
  if (current.exists && document == *parsed.document) return NothingToDo("already installed", file);

  std::string done = edit.found == 0 ? "installed: " : "updated: ";
  done += file.string() + "\n  " + std::string(command) + "\n";
  const Change change{current.text, SerializeSettings(document), current.exists};
  return Apply(file, current, change, dry_run, kNewSettingsMode, 0, std::move(done));
}

Outcome Remove(const HostSpec& host, const fs::path& file, bool dry_run) {
  const FileText current = ReadFileText(file);
  if (!current.problem.empty()) return Refusal(file, current.problem);
  if (host.layout == Layout::kScript) return RemoveScript(file, current, dry_run);
  if (!current.exists) return NothingToDo("not registered", file);

  const ParsedSettings parsed = ParseSettings(current.text);
  if (!parsed.document) return Refusal(file, parsed.problem);
  Json document = *parsed.document;
  const EditResult edit = RemoveEntries(document, host);
  if (!edit.problem.empty()) return Refusal(file, edit.problem);
  if (edit.found == 0) return NothingToDo("not registered", file);

  const std::string done = "removed " + std::to_string(edit.found) +
                           (edit.found == 1 ? " entry: " : " entries: ") + file.string() + "\n";
  const Change change{current.text, SerializeSettings(document), true};
  return Apply(file, current, change, dry_run, kNewSettingsMode, 0, done);
}

Registration FindRegistration(const HostSpec& host, const fs::path& file) {
  Registration registration;
  const FileText current = ReadFileText(file);
  registration.exists = current.exists;
  registration.problem = current.problem;
  if (!current.exists || !current.problem.empty()) return registration;
  if (host.layout == Layout::kScript) {
    if (const auto command = HookScriptCommand(current.text)) {
      registration.commands.push_back(*command);
    }
    return registration;
  }
  const ParsedSettings parsed = ParseSettings(current.text);
  if (!parsed.document) {
    registration.problem = parsed.problem;
    return registration;
  }
  registration.commands = FindOurCommands(*parsed.document, host, registration.problem);
  return registration;
}

}  // namespace ostrel::setup
