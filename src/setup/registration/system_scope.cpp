// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/system_scope.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "setup/files/identity.h"
#include "setup/files/settings_file.h"
#include "setup/files/tree_path.h"
#include "setup/registration/edit_file.h"
#include "setup/registration/hook_entries.h"
#include "setup/registration/places.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// The plugin's path as the host sees it, whatever the root it is written under.
std::string PluginPath(const Host& host) {
  return (fs::path(host.setup.system.folder) / host.setup.system.file).string();
}

std::string ListName(const Host& host, const fs::path& list_file) {
  return "the \"" + std::string(host.setup.system.plugin_list) + "\" list of " + list_file.string();
}

// The record of the folders made for the records themselves.
fs::path FoldersRecordFile(const fs::path& root) {
  return InTree(fs::path(kRecordFolder) / kFoldersRecord, root);
}

// Writes `made` merged into the record at `file` (or in its place with
// `replace`; without its folders with `without_folders`), or with a null
// `made` deletes it, with the careful write. Why it could not; empty when done.
std::string PutRecord(const fs::path& file, const InstallRecord* made, bool root_owned,
                      bool without_folders = false, bool replace = false) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    const FileText current = ReadFileText(file);
    if (!current.problem.empty()) return file.string() + " " + current.problem;
    WriteResult written;
    if (made == nullptr) {
      if (!current.exists) return {};
      written = RemoveFileSafely(file, current);
    } else {
      InstallRecord record =
          replace ? *made : Merged(ReadRecord(current.text).value_or(InstallRecord{}), *made);
      if (without_folders) record.folders.clear();
      const std::string text = RecordText(record);
      if (current.exists && text == current.text) return {};
      written = WriteFileSafely(file, current, text, {.root_owned = root_owned});
    }
    if (written.status == WriteStatus::kFailed) return file.string() + ": " + written.problem;
    if (written.status == WriteStatus::kWritten) return {};
  }
  return file.string() + " changed each time it was read";
}

// Removes the folders (under `root` when given) that are left empty,
// deepest first: those install recorded that it made. A line per folder.
std::string RemoveMadeFolders(const std::vector<fs::path>& folders, const fs::path& root) {
  std::string report;
  std::error_code error;
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    const fs::path path = InTree(*folder, root);
    // remove() takes a folder only when it is empty.
    if (!fs::is_directory(fs::symlink_status(path, error)) || !fs::remove(path, error)) continue;
    report += "removed the empty folder " + path.string() + "\n";
  }
  return report;
}

}  // namespace

HostFile FindSystemFile(const Host& host, const Places& places) {
  const SystemLayer& layer = host.setup.system;
  HostFile result;
  if (layer.folder.empty()) {
    result.problem = std::string(host.id) +
                     " has no system-wide settings (hosts with them: " + SystemHostNames() + ")";
    return result;
  }
  fs::path file = fs::path(layer.folder) / layer.file;
  const std::string_view named = places.Variable(layer.variable);
  if (!named.empty()) {
    if (!fs::path(named).is_absolute()) {
      result.problem =
          std::string(layer.variable) + " is not an absolute path: \"" + std::string(named) + "\"";
      return result;
    }
    file = named;
  }
  if (places.system_root.empty()) {
    result.path = file;
    return result;
  }
  // Under a tree being built, every link is read inside the tree.
  TreePath resolved = ResolveInTree(places.system_root, file);
  if (!resolved.problem.empty()) {
    result.problem = std::move(resolved.problem);
  } else {
    result.path = std::move(resolved.path);
  }
  return result;
}

Host SystemHost(const Host& host) {
  Host system = host;
  system.setup.events_under_hooks = host.setup.system.events_under_hooks;
  system.setup.drop_in = host.setup.system.drop_in;
  return system;
}

std::string SystemHostNames() {
  std::string names;
  for (const Host& host : Hosts()) {
    if (host.setup.system.folder.empty()) continue;
    if (!names.empty()) names += ", ";
    names += host.id;
  }
  return names;
}

std::string SystemScopeProblem(bool running_as_root, bool root_given) {
  if (running_as_root || root_given) return {};
  return "--scope system writes the machine's files and needs root (or --root <dir> to write "
         "them under a folder of yours)";
}

std::string SystemFileProblem(const fs::path& file, const fs::path& root) {
  if (!root.empty()) return {};
  const TreePath resolved = ResolveInTree({}, file, Control::kRootOnly);
  if (resolved.problem.empty()) return {};
  return resolved.problem + ", so a user could change what every user's host reads there";
}

std::optional<fs::path> PluginListFile(const Host& host, const fs::path& root) {
  const SystemLayer& layer = host.setup.system;
  if (layer.plugin_list_file.empty()) return std::nullopt;
  const fs::path file = fs::path(layer.folder) / layer.plugin_list_file;
  return root.empty() ? file : ResolveInTree(root, file).path;
}

Outcome ListPlugin(const Host& host, const fs::path& list_file, const EditOptions& options) {
  const std::string plugin = PluginPath(host);
  return EditFile(list_file, options, [&](const FileText& current) {
    const EditResult edit =
        AddListString(current.text, host, host.setup.system.plugin_list, plugin);
    if (!edit.problem.empty()) return Refused(list_file, edit.problem);
    if (edit.found > 0) return NothingToDo("already listed", list_file);
    EditPlan plan;
    plan.after = edit.text;
    plan.done = "listed in " + ListName(host, list_file) + ":\n  " + plugin + "\n";
    return plan;
  });
}

Outcome UnlistPlugin(const Host& host, const fs::path& list_file, const EditOptions& options,
                     const MadeInFile* made) {
  const std::string plugin = PluginPath(host);
  const std::string_view member = host.setup.system.plugin_list;
  return EditFile(list_file, options, [&](const FileText& current) {
    if (!current.exists) return NothingToDo("not listed", list_file);
    const bool made_list = made != nullptr && Holds(made->containers, {std::string(member)});
    const EditResult edit = RemoveListString(current.text, host, member, plugin, made_list);
    if (!edit.problem.empty()) return Refused(list_file, edit.problem);
    if (edit.found == 0) return NothingToDo("not listed", list_file);
    EditPlan plan;
    // A configuration that install made for the list alone goes: as
    // recorded, or without a record when it holds just what install writes.
    const EditResult fresh = AddListString({}, host, member, plugin);
    const bool made_file =
        made != nullptr ? made->file && IsEmptyObject(edit.text, {.comments = host.setup.comments})
                        : fresh.problem.empty() && fresh.text == current.text;
    if (made_file) {
      plan.remove_file = true;
      plan.done = "removed: " + list_file.string() + "\n";
      return plan;
    }
    plan.after = edit.text;
    plan.done = "taken out of " + ListName(host, list_file) + "\n";
    return plan;
  });
}

std::string RemoveEmptyFolders(const Host& host, const fs::path& file, const fs::path& root) {
  const fs::path top = root.empty() ? fs::path(host.setup.system.folder)
                                    : root / fs::path(host.setup.system.folder).relative_path();
  const auto [end, unused] = std::mismatch(top.begin(), top.end(), file.begin(), file.end());
  if (end != top.end()) return {};
  std::string report;
  std::error_code error;
  for (fs::path folder = file.parent_path(); folder.native().size() >= top.native().size();
       folder = folder.parent_path()) {
    // remove() takes a folder only when it is empty.
    if (!fs::is_directory(fs::symlink_status(folder, error)) || !fs::remove(folder, error)) break;
    report += "removed the empty folder " + folder.string() + "\n";
  }
  return report;
}

std::vector<fs::path> MissingFolders(const fs::path& file, const fs::path& root) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path folder = file.parent_path(); folder.has_relative_path() && folder != root;
       folder = folder.parent_path()) {
    if (fs::symlink_status(folder, error).type() != fs::file_type::not_found) break;
    missing.insert(missing.begin(), OnMachine(folder, root));
  }
  return missing;
}

RecordRead ReadInstallRecord(const Host& host, const fs::path& root) {
  RecordRead read;
  const fs::path file = RecordFile(host, root);
  const FileText current = ReadFileText(file);
  if (!current.exists && current.problem.empty()) return read;
  if (std::string problem = SystemFileProblem(file, root); !problem.empty()) {
    read.problem = std::move(problem);
  } else if (!current.problem.empty()) {
    read.problem = file.string() + " " + current.problem;
  } else if (!(read.record = ReadRecord(current.text))) {
    read.problem = file.string() + " is not a record written by qz-ostrel-setup";
  }
  return read;
}

std::string RecordInstall(const Host& host, const fs::path& root, const InstallRecord& made,
                          bool root_owned) {
  const fs::path file = RecordFile(host, root);
  if (std::string problem = SystemFileProblem(file, root); !problem.empty()) return problem;
  // The folders are recorded for all hosts together, the records' own too:
  // a folder one host's install made may hold another's files later.
  InstallRecord folders{.files = {}, .folders = MissingFolders(file, root)};
  folders = Merged(std::move(folders), {.files = {}, .folders = made.folders});
  if (!folders.folders.empty()) {
    if (std::string problem = PutRecord(FoldersRecordFile(root), &folders, root_owned);
        !problem.empty()) {
      return problem;
    }
  }
  return PutRecord(file, &made, root_owned, /*without_folders=*/true);
}

Forgotten ForgetInstall(const Host& host, const fs::path& root, bool root_owned) {
  Forgotten forgotten;
  const fs::path file = RecordFile(host, root);
  if (std::string problem = PutRecord(file, nullptr, root_owned); !problem.empty()) {
    forgotten.problem = std::move(problem);
    return forgotten;
  }
  // Every folder install made that is empty now goes: its files are gone.
  const fs::path folders_file = FoldersRecordFile(root);
  const FileText folders = ReadFileText(folders_file);
  const std::optional<InstallRecord> made = ReadRecord(folders.text);
  if (!folders.exists || !made) return forgotten;
  bool records_left = false;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
    records_left = records_left || entry.path() != folders_file;
  }
  if (!records_left) forgotten.problem = PutRecord(folders_file, nullptr, root_owned);
  forgotten.report = RemoveMadeFolders(made->folders, root);
  if (!records_left || !forgotten.problem.empty()) return forgotten;
  InstallRecord kept;
  for (const fs::path& folder : made->folders) {
    if (fs::is_directory(fs::symlink_status(InTree(folder, root), error))) {
      kept.folders.push_back(folder);
    }
  }
  if (kept.folders.size() != made->folders.size()) {
    forgotten.problem = PutRecord(folders_file, &kept, root_owned, /*without_folders=*/false,
                                  /*replace=*/true);
  }
  return forgotten;
}

std::string PluginListProblem(const Host& host, const fs::path& root) {
  const std::optional<fs::path> list_file = PluginListFile(host, root);
  if (!list_file) return {};
  const FileText current = ReadFileText(*list_file);
  if (!current.problem.empty()) return list_file->string() + " " + current.problem;
  const EditResult edit =
      AddListString(current.text, host, host.setup.system.plugin_list, PluginPath(host));
  if (!edit.problem.empty()) return list_file->string() + ": " + edit.problem;
  if (edit.found > 0) return {};
  return "not named in " + ListName(host, *list_file) + ", so the host does not load it";
}

}  // namespace ostrel::setup
