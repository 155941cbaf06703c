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

Outcome UnlistPlugin(const Host& host, const fs::path& list_file, const EditOptions& options) {
  const std::string plugin = PluginPath(host);
  return EditFile(list_file, options, [&](const FileText& current) {
    if (!current.exists) return NothingToDo("not listed", list_file);
    const EditResult edit =
        RemoveListString(current.text, host, host.setup.system.plugin_list, plugin);
    if (!edit.problem.empty()) return Refused(list_file, edit.problem);
    if (edit.found == 0) return NothingToDo("not listed", list_file);
    EditPlan plan;
    // A configuration that install made for the list alone goes.
    const EditResult fresh = AddListString({}, host, host.setup.system.plugin_list, plugin);
    if (fresh.problem.empty() && fresh.text == current.text) {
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
