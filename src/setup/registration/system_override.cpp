// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/system_override.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "setup/files/settings_file.h"
#include "setup/json/edit.h"
#include "setup/registration/entry_view.h"
#include "setup/registration/system_lock.h"
#include "setup/registration/system_scope.h"
#include "setup/registration/toml_switch.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

bool IsBoolean(const Document& document, const std::optional<JsonMember>& value, bool expected) {
  return value && IsLiteral(document.text, &*value, expected ? "true" : "false");
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + string.
std::string Name(std::string_view object, std::string_view member) {
  std::string name;
  if (!object.empty()) {
    name += '"';
    name += object;
    name += "\".";
  }
  name += '"';
  name += member;
  name += '"';
  return name;
}

std::string BooleanText(bool value) { return value ? "true" : "false"; }

// Whether the host's list of turned-off hooks names the command.
bool ListsCommand(const Host& host, const Document& user, std::string_view command) {
  if (host.setup.hooks_config.empty()) return false;
  const std::optional<JsonMember> list =
      SettingMember(user, host.setup.hooks_config, kDisabledMember);
  if (!list || list->value.kind != JsonKind::kArray) return false;
  for (const JsonValue& item : ArrayElements(user.scanned, list->value)) {
    if (item.kind == JsonKind::kString && DecodeJsonString(Text(user.text, item.span)) == command) {
      return true;
    }
  }
  return false;
}

// The switch of a TOML file, which nothing in the system file wins over.
std::string TomlOverride(const UserSwitch& the_switch, std::string_view user_text) {
  if (TomlBoolean(user_text, the_switch.object, the_switch.member) != the_switch.off) return {};
  std::string reason = Name({}, the_switch.member);
  reason += " under [";
  reason += the_switch.object;
  reason += "] is ";
  reason += BooleanText(the_switch.off);
  reason += ", which turns hooks off";
  return reason;
}

Document Read(std::string_view text) { return ReadDocument(text, JsonSyntax{.comments = true}); }

// The host's first lock in its system file that wins over the user's
// switch; nullptr when there is none.
const SystemLock* LockInSystemFile(const Host& host) {
  for (const SystemLock& lock : LocksOf(host)) {
    if (LockHoldsAgainst(lock, LockHolds::kUserSwitch) && lock.file == host.setup.system.file) {
      return &lock;
    }
  }
  return nullptr;
}

// Whether a lock in a file of its own beside the system file (Codex's
// requirements.toml) wins over the user's switch where `places` puts the
// host's system layer. The system file's own locks are judged with its text
// by SystemHookOverride, which also sees the user's list of turned-off hooks
// that no lock wins over.
bool LockedAgainstUser(const Host& host, const Places& places) {
  return std::ranges::any_of(LocksOf(host), [&](const SystemLock& lock) {
    return lock.file != host.setup.system.file && LockHoldsAgainst(lock, LockHolds::kUserSwitch) &&
           LockInPlace(host, lock, places);
  });
}

}  // namespace

std::string SystemHookOverride(const Host& host, std::string_view system_text,
                               std::string_view user_text, std::string_view command) {
  const Document user = Read(user_text);
  if (!user.problem.empty()) return {};
  if (ListsCommand(host, user, command)) {
    return Name(host.setup.hooks_config, kDisabledMember) +
           " names the hook's command line, which turns it off whatever the system file says";
  }
  const UserSwitch& the_switch = host.setup.system.user_switch;
  if (the_switch.member.empty() ||
      !IsBoolean(user, SettingMember(user, the_switch.object, the_switch.member), the_switch.off)) {
    return {};
  }
  const std::string reason = Name(the_switch.object, the_switch.member) + " is " +
                             BooleanText(the_switch.off) + ", which turns hooks off";
  const SystemLock* lock = LockInSystemFile(host);
  if (lock != nullptr && LockHeld(host, *lock, system_text)) return {};
  const Document system = Read(system_text);
  if (!the_switch.system_member.empty() &&
      IsBoolean(system, SettingMember(system, {}, the_switch.system_member),
                the_switch.system_value)) {
    return {};
  }
  if (lock != nullptr) {
    return reason + " (unless the system file sets " + Name(lock->object, lock->member) + ": " +
           std::string(lock->value) + ")";
  }
  if (the_switch.system_member.empty()) return reason;
  return reason + " (unless the system file sets " + Name({}, the_switch.system_member) + ": " +
         BooleanText(the_switch.system_value) + ")";
}

std::string SystemHookOverrideForUser(const Host& host, const Places& places,
                                      std::string_view system_text, std::string_view command) {
  const HostFile user_file = FindHostFile(host, Scope::kUser, places);
  if (!user_file.path) return {};
  const UserSwitch& the_switch = host.setup.system.user_switch;
  const std::string_view switch_file = the_switch.file;
  const fs::path file =
      switch_file.empty() ? *user_file.path : user_file.path->parent_path() / switch_file;
  const FileText user = ReadFileText(file);
  if (!user.exists || !user.problem.empty() || LockedAgainstUser(host, places)) return {};
  const std::string reason = the_switch.toml
                                 ? TomlOverride(the_switch, user.text)
                                 : SystemHookOverride(host, system_text, user.text, command);
  return reason.empty() ? reason : file.string() + ": " + reason;
}

}  // namespace ostrel::setup
