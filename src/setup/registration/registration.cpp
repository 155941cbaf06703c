// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/registration.h"

#include <sys/stat.h>

#include "setup/json/scan.h"
#include "setup/registration/edit_file.h"
#include "setup/registration/hook_program.h"
#include "setup/registration/hook_script.h"
#include "setup/registration/plugin_file.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewScriptMode = 0777;
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;
constexpr std::string_view kNotExecutable = "the file is not executable";
constexpr std::string_view kOlderPlugin =
    "a plugin written by qz-ostrel-setup, edited or from another version (install replaces it)";

bool IsExecutable(const fs::path& file) { return Inspect(file) == ProgramState::kPresent; }

std::string Report(std::string_view what, const fs::path& file, std::string_view command) {
  return std::string(what) + file.string() + "\n  " + std::string(command) + "\n";
}

EditPlan PlanScriptInstall(const fs::path& file, const FileText& current,
                           const Invocation& invocation) {
  const std::string_view command = invocation.command;
  if (command.find_first_of("\r\n") != std::string_view::npos) {
    return Refused(file, "the hook's path holds a line break, which a hook file cannot carry");
  }
  const std::optional<ScriptCommand> ours = HookScriptCommand(current.text, invocation.hook);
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
                           const Invocation& invocation) {
  const std::string plugin =
      PluginFile(PluginValuesFor(invocation.hook, host.id, invocation.endpoint));
  if (current.exists) {
    if (ReadPluginFile(current.text).match == PluginMatch::kNotOurs) {
      return Refused(file, "exists and is not a plugin written by qz-ostrel-setup");
    }
    if (current.text == plugin) return NothingToDo("already installed", file);
  }
  EditPlan plan;
  plan.after = plugin;
  plan.done = Report(current.exists ? "updated: " : "installed: ", file, invocation.command);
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
                     const Invocation& invocation) {
  if (host.setup.layout == Layout::kScript) return PlanScriptInstall(file, current, invocation);
  if (host.setup.layout == Layout::kPlugin) {
    return PlanPluginInstall(host, file, current, invocation);
  }
  const EditResult edit = InstallEntry(current.text, host, invocation);
  if (!edit.problem.empty()) return Refused(file, edit.problem);
  if (current.exists && edit.text == current.text) {
    return NothingToDo("already installed", file, edit.inactive);
  }
  EditPlan plan;
  plan.after = edit.text;
  plan.done = Report(edit.updated ? "updated: " : "installed: ", file, invocation.command);
  plan.inactive = edit.inactive;
  return plan;
}

// Whether the text is exactly what install writes into a file that is not
// there: the file was made by install and holds nothing of anyone else's, so
// that removing it gives back what was there before.
bool MadeByInstall(const Host& host, std::string_view text, std::string_view hook_path) {
  const EntryScan scan = FindEntries(text, host, hook_path);
  if (!scan.problem.empty() || scan.entries.size() != 1) return false;
  const std::string& command = scan.entries.front().command;
  const std::optional<HookCommandParts> parts = ReadOurCommand(command, hook_path);
  if (!parts) return false;
  const Invocation written{.hook = parts->program, .agent = {}, .endpoint = {}, .command = command};
  const EditResult fresh = InstallEntry({}, host, written);
  return fresh.problem.empty() && fresh.text == text;
}

EditPlan PlanRemove(const Host& host, const fs::path& file, const FileText& current,
                    std::string_view hook_path, bool remove_made_files, const MadeInFile* made) {
  if (host.setup.layout == Layout::kScript) return PlanScriptRemove(file, current, hook_path);
  if (host.setup.layout == Layout::kPlugin) return PlanPluginRemove(file, current);
  if (!current.exists) return NothingToDo("not registered", file);
  const EditResult edit =
      RemoveEntries(current.text, host, hook_path, made ? &made->containers : nullptr);
  if (!edit.problem.empty()) return Refused(file, edit.problem);
  if (edit.found == 0) return NothingToDo("not registered", file);
  // A drop-in of ours that holds nothing else once our entry is gone goes,
  // and so does a file that install made: as recorded, or without a record
  // when it holds exactly what install writes into a missing file.
  const bool left_empty = IsEmptyObject(edit.text, {.comments = host.setup.comments});
  const bool made_file = made ? made->file && left_empty
                              : remove_made_files && MadeByInstall(host, current.text, hook_path);
  if ((host.setup.drop_in && left_empty) || made_file) {
    return RemoveWholeFile(file);
  }
  EditPlan plan;
  plan.after = edit.text;
  plan.done = "removed " + std::to_string(edit.found) +
              (edit.found == 1 ? " entry: " : " entries: ") + file.string() + "\n";
  return plan;
}

}  // namespace

Outcome Install(const Host& host, const fs::path& file, const Invocation& invocation,
                const EditOptions& options) {
  return EditFile(file, options, [&](const FileText& current) {
    return PlanInstall(host, file, current, invocation);
  });
}

Outcome Remove(const Host& host, const fs::path& file, const EditOptions& options,
               std::string_view hook_path, const MadeInFile* made) {
  return EditFile(file, options, [&](const FileText& current) {
    return PlanRemove(host, file, current, hook_path, options.remove_made_files, made);
  });
}

Registration FindRegistration(const Host& host, const fs::path& file, std::string_view hook_path) {
  Registration registration;
  const FileText current = ReadFileText(file);
  registration.exists = current.exists;
  registration.problem = current.problem;
  registration.text = current.text;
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
