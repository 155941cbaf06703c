// SPDX-License-Identifier: Apache-2.0
#include "setup/status/switches.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "setup/json/edit.h"
#include "setup/registration/system_lock.h"
#include "setup/registration/toml_switch.h"
#include "setup/status/env_file.h"
#include "setup/status/owner_read.h"
#include "setup/status/tilde.h"
#include "setup/status/trusted_folders.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInEnvironment = "the environment";
constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

// The folders status reads a host's switches in.
struct Folders {
  // Links resolved, as the hosts resolve their working folder; home is empty
  // when HOME gives none.
  fs::path home;
  fs::path project;
};

// The folder with its links resolved and no "/" at its end.
fs::path Resolved(const fs::path& folder) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(folder, error);
  if (error) resolved = folder.lexically_normal();
  while (resolved.has_parent_path() && !resolved.has_filename()) resolved = resolved.parent_path();
  return resolved;
}

Folders FoldersOf(const Places& places) {
  Folders folders;
  if (!places.home.empty() && fs::path(places.home).is_absolute()) {
    folders.home = Resolved(places.home);
  }
  folders.project = Resolved(places.project_dir);
  return folders;
}

bool Exists(const fs::path& file) {
  struct stat info {};
  return lstat(file.c_str(), &info) == 0;
}

// "<what> in <where>", built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on "literal" + string.
std::string In(std::string_view what, std::string_view where) {
  std::string text(what);
  text += " in ";
  text += where;
  return text;
}

// `"object"."member": value`, as a settings file's switch is named.
std::string SettingName(std::string_view object, std::string_view member, std::string_view value) {
  std::string name;
  for (const std::string& key : DottedPath(object, member)) {
    if (!name.empty()) name += '.';
    name += Quoted(key);
  }
  name += ": ";
  name += value;
  return name;
}

// `member = value under [table]`, as a TOML file's switch is named.
std::string TomlName(std::string_view table, std::string_view member, std::string_view value) {
  std::string name(member);
  name += " = ";
  name += value;
  name += " under [";
  name += table;
  name += "]";
  return name;
}

// The switch that a setting of `file` is, when the file sets `member` of
// `object` to `off` (as the file writes it).
std::optional<std::string> SettingSwitch(const fs::path& file, std::string_view home, bool toml,
                                         std::string_view object, std::string_view member,
                                         std::string_view off) {
  const std::optional<std::string> text = ReadAsOwner(file);
  if (!text) return std::nullopt;
  if (toml) {
    const std::optional<bool> value = TomlBoolean(*text, object, member);
    if (!value || (*value ? kTrue : kFalse) != off) return std::nullopt;
    return In(TomlName(object, member, off), Tilde(file, home));
  }
  const Document document = ReadDocument(*text, JsonSyntax{.comments = true});
  const std::optional<JsonMember> value = SettingMember(document, object, member);
  if (!value || Text(document.text, value->value.span) != off) return std::nullopt;
  return In(SettingName(object, member, off), Tilde(file, home));
}

// The folders a switch file is read in, the one whose value wins first.
std::vector<fs::path> FoldersFor(SwitchFolder where, const Folders& folders) {
  std::vector<fs::path> out;
  if (where != SwitchFolder::kHome) out.push_back(folders.project);
  const bool again = !out.empty() && out.front() == folders.home;
  if (where != SwitchFolder::kProject && !folders.home.empty() && !again) {
    out.push_back(folders.home);
  }
  return out;
}

// One place a variable's value may come from.
struct VariableSource {
  fs::path file;
  std::string text;
  std::string_view member;  // for a settings file: its object of variables
  LockHolds kind = LockHolds::kEverySwitch;
};

// The variables files the host reads, the one whose values win first: the
// first found in the project folder or a folder above it (short of HOME),
// then those in HOME; only the first of all for a host that reads one.
std::vector<VariableSource> EnvironmentFiles(const HostSwitches& row, const Folders& folders) {
  std::vector<const SwitchFile*> names;
  for (const SwitchFile& file : row.files) {
    if (file.kind == SwitchFileKind::kEnvironment && file.member.empty()) names.push_back(&file);
  }
  std::vector<VariableSource> out;
  const auto add = [&out](const fs::path& path, const SwitchFile& file) {
    if (!Exists(path)) return false;
    // A variables file directly in a folder is the project's kind, which a
    // lock of project variables holds against; one in the host's own folder
    // is not.
    const LockHolds kind = fs::path(file.path).has_parent_path() ? LockHolds::kEverySwitch
                                                                 : LockHolds::kProjectEnvironment;
    out.push_back({path, ReadAsOwner(path).value_or(std::string()), {}, kind});
    return true;
  };
  bool found = false;
  for (fs::path folder = folders.project; !found && !folder.empty();
       folder = folder.parent_path()) {
    if (folder == folders.home) break;
    for (const SwitchFile* file : names) {
      if ((found = add(folder / file->path, *file))) break;
    }
    if (folder == folder.parent_path()) break;
  }
  if (found && row.first_environment_file_only) return out;
  if (folders.home.empty()) return out;
  for (const SwitchFile* file : names) {
    if (add(folders.home / file->path, *file) && row.first_environment_file_only) break;
  }
  return out;
}

// The settings files whose object of variables the host reads.
void AddSettingsVariables(const HostSwitches& row, const Folders& folders,
                          std::vector<VariableSource>& out) {
  for (const SwitchFile& file : row.files) {
    if (file.kind != SwitchFileKind::kEnvironment || file.member.empty()) continue;
    for (const fs::path& folder : FoldersFor(file.folder, folders)) {
      const fs::path path = folder / file.path;
      if (std::optional<std::string> text = ReadAsOwner(path)) {
        out.push_back({path, std::move(*text), file.member});
      }
    }
  }
}

// The value a source gives the variable; no value when it gives none, or an
// empty one, which the hosts take as not set.
std::optional<std::string> ValueIn(const VariableSource& source, std::string_view name) {
  std::optional<std::string> value;
  if (source.member.empty()) {
    value = EnvFileValue(source.text, name);
  } else {
    const Document document = ReadDocument(source.text, JsonSyntax{.comments = true});
    const std::optional<JsonMember> block = SettingMember(document, {}, source.member);
    if (!block || block->value.kind != JsonKind::kObject) return std::nullopt;
    std::string twice;
    const std::vector<JsonMember> members = ObjectMembers(document.scanned, block->value);
    value = StringValue(document.text, Lookup(members, name, twice, source.member));
  }
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::string Assignment(std::string_view name, std::string_view value) {
  std::string text(name);
  text += '=';
  text += value;
  return text;
}

void AddVariables(const HostSwitches& row, const Folders& folders, const Places& places,
                  std::vector<FoundSwitch>& found) {
  const std::string home = folders.home.string();
  if (row.variables.empty()) return;
  std::vector<VariableSource> sources = EnvironmentFiles(row, folders);
  AddSettingsVariables(row, folders, sources);
  for (const BypassVariable& variable : row.variables) {
    if (const std::string_view value = places.Variable(variable.name); !value.empty()) {
      if (TurnsOff(variable, value)) {
        found.push_back({In(Assignment(variable.name, value), kInEnvironment)});
      }
      continue;
    }
    for (const VariableSource& source : sources) {
      const std::optional<std::string> value = ValueIn(source, variable.name);
      if (!value) continue;
      if (TurnsOff(variable, *value)) {
        std::string where = Tilde(source.file, home);
        if (!source.member.empty()) {
          where = Quoted(source.member);
          where += " of ";
          where += Tilde(source.file, home);
        }
        found.push_back({In(Assignment(variable.name, *value), where), source.kind});
      }
      break;
    }
  }
}

void AddFiles(const HostSwitches& row, const Folders& folders, std::vector<FoundSwitch>& found) {
  const std::string home = folders.home.string();
  for (const SwitchFile& file : row.files) {
    if (file.kind == SwitchFileKind::kTrustedFolders) {
      if (folders.home.empty()) continue;
      const fs::path path = folders.home / file.path;
      const std::optional<std::string> text = ReadAsOwner(path);
      if (!text) continue;
      if (const std::optional<std::string> rule =
              UntrustingRule(*text, folders.project, file.off)) {
        std::string what = Tilde(*rule, home);
        what += " marked ";
        what += file.off;
        found.push_back({In(what, Tilde(path, home)), LockHolds::kTrustedFolders});
      }
    } else if (file.kind == SwitchFileKind::kSettings) {
      for (const fs::path& folder : FoldersFor(file.folder, folders)) {
        if (std::optional<std::string> text = SettingSwitch(folder / file.path, home, file.toml,
                                                            file.object, file.member, file.off)) {
          found.push_back({std::move(*text)});
        }
      }
    }
  }
}

// The host table's user switch, where it lives in a file of its own beside
// the user's registration: it turns the user's and the project's hooks off
// as well.
void AddUserSwitch(const Host& host, const Places& places, std::vector<FoundSwitch>& found) {
  const UserSwitch& the_switch = host.setup.system.user_switch;
  if (the_switch.file.empty() || the_switch.member.empty()) return;
  const HostFile user_file = FindHostFile(host, Scope::kUser, places);
  if (!user_file.path) return;
  const fs::path file = user_file.path->parent_path() / the_switch.file;
  if (std::optional<std::string> text =
          SettingSwitch(file, places.home, the_switch.toml, the_switch.object, the_switch.member,
                        the_switch.off ? kTrue : kFalse)) {
    found.push_back({.text = std::move(*text), .spares_system = true});
  }
}

}  // namespace

std::vector<FoundSwitch> FindSwitches(const Host& host, const Places& places) {
  std::vector<FoundSwitch> found;
  AddUserSwitch(host, places, found);
  const HostSwitches* row = FindHostSwitches(host.id);
  if (row == nullptr) return found;
  const Folders folders = FoldersOf(places);
  AddFiles(*row, folders, found);
  AddVariables(*row, folders, places, found);
  return found;
}

std::string SwitchReason(std::span<const FoundSwitch> found, std::span<const SystemLock> locks,
                         Scope scope, const std::function<bool(const SystemLock&)>& in_place) {
  for (const FoundSwitch& the_switch : found) {
    if (scope == Scope::kSystem && the_switch.spares_system) continue;
    const bool held = std::any_of(locks.begin(), locks.end(), [&](const SystemLock& lock) {
      return LockHoldsAgainst(lock, the_switch.kind) && in_place(lock);
    });
    if (!held) return the_switch.text;
  }
  return {};
}

}  // namespace ostrel::setup
