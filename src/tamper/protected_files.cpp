// SPDX-License-Identifier: Apache-2.0
#include "tamper/protected_files.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cmdline/options.h"
#include "host/host.h"
#include "host/switches.h"
#include "tamper/text_scan.h"
#include "text/ascii.h"
#include "text/path_name.h"

namespace ostrel::tamper {
namespace {

// What a protected file is to the protection.
enum class Role : std::uint8_t {
  kOurs,            // a plugin or drop-in file that holds nothing but our registration
  kScript,          // a hook script the host runs, which runs the hook
  kRegistration,    // a host's settings or hooks file that holds our entry among others
  kSettings,        // a host's settings file whose switches can turn its hooks off
  kTrustedFolders,  // marks that make the host skip a folder's hooks
  kEnvironment,     // variable assignments the host reads
};

// The folders a plugin host loads plugins or extensions from, by their last
// names: OpenCode and Kilo read plugin/ as well as plugins/, pi its
// extensions/.
constexpr std::string_view kPluginFolders[] = {"plugin", "plugins", "extensions"};

struct FileRule {
  std::string suffix;  // lower case, as NormalizedPath gives it
  Role role;
  const Host* host;
  const HostSwitches* switches;   // nullptr when the host has no row there
  const SwitchFile* switch_file;  // for a file of the switch table
};

constexpr std::string_view kCurrentFolder = ".";
constexpr std::string_view kParentFolder = "..";

// Takes the last component off a normalized path, never the leading slash
// of an absolute one.
void RemoveLastComponent(std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    path.clear();
  } else {
    path.resize(slash == 0 ? 1 : slash);
  }
}

// The path with backslashes as slashes, "." and empty components left
// out, each ".." taking the component before it away (none above the
// path's start), in lower case: file systems that ignore letter case
// (macOS's) reach the same file by any spelling.
std::string NormalizedPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t start = 0;
  const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
  if (absolute) out += '/';
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component == kParentFolder) {
      RemoveLastComponent(out);
    } else if (!component.empty() && component != kCurrentFolder) {
      if (!out.empty() && out.back() != '/') out += '/';
      for (const char c : component) out += ascii::Lower(c);
    }
    start = end + 1;
  }
  return out;
}

std::string Joined(std::string_view folder, std::string_view file) {
  std::string path(folder);
  path += '/';
  path.append(file);
  return path;
}

Role RoleOf(SwitchFileKind kind) {
  switch (kind) {
    case SwitchFileKind::kTrustedFolders:
      return Role::kTrustedFolders;
    case SwitchFileKind::kEnvironment:
      return Role::kEnvironment;
    case SwitchFileKind::kSettings:
      break;
  }
  return Role::kSettings;
}

// Calls `add(folder, file, role, host, switches, switch_file)` for each
// protected file: the path is `folder`/`file`, or `file` alone when
// `folder` is empty, and `file` holds the path's last name. The one list of
// what is protected, for the rules and for the names the cheap scan looks
// for.
template <typename Add>
void ForEachProtectedFile(Add add) {
  for (const Host& host : Hosts()) {
    const SetupRules& setup = host.setup;
    const SystemLayer& system = setup.system;
    const HostSwitches* switches = FindHostSwitches(host.id);
    const auto file = [&](std::string_view folder, std::string_view name, Role role,
                          const SwitchFile* switch_file = nullptr) {
      add(folder, name, role, host, switches, switch_file);
    };
    const Role registration = setup.layout == Layout::kPlugin   ? Role::kOurs
                              : setup.layout == Layout::kScript ? Role::kScript
                                                                : Role::kRegistration;
    // The user's file under the host's own folder, or alone when a variable
    // may move that folder.
    file(setup.home_variable.empty() ? setup.home_folder : std::string_view(), setup.user_file,
         registration);
    // A plugin file of ours is known by its name in any folder the hosts
    // load plugins from, wherever a variable moved the folder above it.
    if (setup.layout == Layout::kPlugin) {
      for (const std::string_view folder : kPluginFolders) {
        file(folder, path_name::LastComponent(setup.user_file), Role::kOurs);
      }
    }
    if (!setup.project_file.empty()) file({}, setup.project_file, registration);
    if (!system.folder.empty()) {
      file(system.folder, system.file, system.drop_in ? Role::kOurs : registration);
      if (!system.plugin_list_file.empty()) {
        file(system.folder, system.plugin_list_file, Role::kRegistration);
      }
    }
    if (!system.user_switch.file.empty()) {
      file(setup.home_folder, system.user_switch.file, Role::kSettings);
    }
    if (switches == nullptr) continue;
    for (const SystemLock& lock : switches->locks) file(system.folder, lock.file, Role::kSettings);
    for (const SwitchFile& switch_file : switches->files) {
      file({}, switch_file.path, RoleOf(switch_file.kind), &switch_file);
    }
  }
}

std::vector<FileRule> BuildRules() {
  std::vector<FileRule> rules;
  ForEachProtectedFile([&rules](std::string_view folder, std::string_view file, Role role,
                                const Host& host, const HostSwitches* switches,
                                const SwitchFile* switch_file) {
    const std::string path = folder.empty() ? std::string(file) : Joined(folder, file);
    rules.push_back({NormalizedPath(path), role, &host, switches, switch_file});
  });
  return rules;
}

const std::vector<FileRule>& Rules() {
  static const std::vector<FileRule> rules = BuildRules();
  return rules;
}

// Whether the normalized path is the file `suffix` names: the whole path,
// or its end after a slash.
bool PathEndsWith(std::string_view path, std::string_view suffix) {
  if (path.size() < suffix.size() || path.substr(path.size() - suffix.size()) != suffix) {
    return false;
  }
  return path.size() == suffix.size() || suffix.front() == '/' ||
         path[path.size() - suffix.size() - 1] == '/';
}

constexpr std::string_view kHookProgram = cmdline::kHookProgram;

std::string_view JsonBoolean(bool value) { return value ? "true" : "false"; }

// Whether the new text sets `object`.`member` to `value`. In JSON the
// object that holds the member must be `object`; in a fragment that names
// no object around it (an edit's new text), `object` named in the new or the
// old text, or the old text setting the member otherwise (an edit of the
// value alone) counts. TOML's members are known by their names alone.
bool SetsMemberOf(const FileChange& change, std::string_view object, std::string_view member,
                  bool value, bool toml) {
  if (toml || object.empty()) return SetsMember(change.new_text, member, JsonBoolean(value), toml);
  switch (WhereMemberIsSet(change.new_text, object, member, JsonBoolean(value))) {
    case Enclosure::kInObject:
      return true;
    case Enclosure::kNotSet:
    case Enclosure::kInOtherObject:
      return false;
    case Enclosure::kUnnamed:
      break;
  }
  const auto names = [object](std::string_view text) {
    return text.find(object) != std::string_view::npos;
  };
  return names(change.new_text) || names(change.old_text) ||
         SetsMember(change.old_text, member, JsonBoolean(!value), false);
}

// Whether a host's settings text turns its hooks off: its off switch, its
// hooks object's switch or list, the user's switch, a switch of the switch
// table, or a bypass variable set in its variables block.
bool SettingsTurnOff(const FileRule& rule, const FileChange& change) {
  const SetupRules& setup = rule.host->setup;
  const UserSwitch& user = setup.system.user_switch;
  if (!setup.off_switch.empty() &&
      SetsMember(change.new_text, setup.off_switch, JsonBoolean(true), false)) {
    return true;
  }
  if (!setup.hooks_config.empty() &&
      (SetsMemberOf(change, setup.hooks_config, kHooksConfigEnabled, false, false) ||
       ListNames(change.new_text, kHooksConfigDisabled, kHookProgram))) {
    return true;
  }
  if (!user.member.empty() && SetsMemberOf(change, user.object, user.member, user.off, user.toml)) {
    return true;
  }
  if (rule.switches == nullptr) return false;
  const bool file_switch = std::any_of(rule.switches->files.begin(), rule.switches->files.end(),
                                       [&](const SwitchFile& f) {
                                         return f.kind == SwitchFileKind::kSettings &&
                                                SetsMember(change.new_text, f.member, f.off, false);
                                       });
  return file_switch ||
         std::any_of(rule.switches->variables.begin(), rule.switches->variables.end(),
                     [&](const BypassVariable& v) { return NamesMember(change.new_text, v.name); });
}

bool EnvironmentTurnsOff(const FileRule& rule, std::string_view text) {
  if (rule.switches == nullptr) return false;
  return std::any_of(rule.switches->variables.begin(), rule.switches->variables.end(),
                     [&](const BypassVariable& v) { return AssignsVariable(text, v.name, v.off); });
}

// Whether an edit takes our entry out: its old text names the hook, its new
// text does not.
bool DropsOurEntry(const FileChange& change) {
  return !change.whole && change.old_text.find(kHookProgram) != std::string_view::npos &&
         change.new_text.find(kHookProgram) == std::string_view::npos;
}

bool RuleTurnsOff(const FileRule& rule, const FileChange& change) {
  switch (rule.role) {
    case Role::kOurs:
      return true;
    case Role::kScript:
      return change.removed || !change.new_text_known || DropsOurEntry(change) ||
             (change.whole && change.new_text.find(kHookProgram) == std::string_view::npos);
    case Role::kRegistration:
      if (change.removed || !change.new_text_known || DropsOurEntry(change)) return true;
      return SettingsTurnOff(rule, change);
    case Role::kSettings:
      return !change.removed && (!change.new_text_known || SettingsTurnOff(rule, change));
    case Role::kTrustedFolders:
      return !change.removed &&
             (!change.new_text_known ||
              change.new_text.find(rule.switch_file->off) != std::string_view::npos);
    // A variables file copied from another (`cp .env.example .env`) is an
    // everyday step of a project's set-up and is let through; a command's
    // unknown output (a download) written there is not.
    case Role::kEnvironment:
      if (change.removed) return false;
      return change.new_text_known ? EnvironmentTurnsOff(rule, change.new_text) : !change.copied;
  }
  return false;
}

// Whether the path's last name is one of the protected files' (letter case
// ignored): the rules, built on first use, are not needed for any other path.
bool MayBeProtected(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::vector<std::string_view>& names = ProtectedFileNames();
  return std::any_of(names.begin(), names.end(), [name](std::string_view protected_name) {
    return ascii::EqualsIgnoringCase(name, protected_name);
  });
}

}  // namespace

const std::vector<std::string_view>& ProtectedFileNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> found;
    ForEachProtectedFile([&found](std::string_view /*folder*/, std::string_view file, Role /*role*/,
                                  const Host& /*host*/, const HostSwitches* /*switches*/,
                                  const SwitchFile* /*switch_file*/) {
      const std::string_view name = path_name::LastComponent(file);
      if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    });
    return found;
  }();
  return names;
}

bool IsProtectedPath(std::string_view path) {
  if (!MayBeProtected(path)) return false;
  const std::string normalized = NormalizedPath(path);
  if (normalized.empty()) return false;
  return std::any_of(Rules().begin(), Rules().end(),
                     [&](const FileRule& rule) { return PathEndsWith(normalized, rule.suffix); });
}

bool TurnsProtectionOff(const FileChange& change) {
  if (!MayBeProtected(change.path)) return false;
  const std::string normalized = NormalizedPath(change.path);
  if (normalized.empty()) return false;
  return std::any_of(Rules().begin(), Rules().end(), [&](const FileRule& rule) {
    return PathEndsWith(normalized, rule.suffix) && RuleTurnsOff(rule, change);
  });
}

}  // namespace ostrel::tamper
