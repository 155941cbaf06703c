// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/system_override.h"

#include <nlohmann/json.hpp>

#include "setup/files/settings_file.h"
#include "setup/registration/registration.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The text as JSON, comments allowed; discarded when it is not JSON.
json Parse(std::string_view text) {
  return json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
}

// "object"."member" of a document, or the top-level member when `object` is
// empty; nullptr when it is not there.
const json* Member(const json& document, std::string_view object, std::string_view member) {
  const json* holder = &document;
  if (!object.empty()) {
    if (!document.is_object()) return nullptr;
    const auto found = document.find(object);
    if (found == document.end()) return nullptr;
    holder = &*found;
  }
  if (!holder->is_object()) return nullptr;
  const auto found = holder->find(member);
  return found == holder->end() ? nullptr : &*found;
}

bool IsBoolean(const json* value, bool expected) {
  return value != nullptr && value->is_boolean() && value->get<bool>() == expected;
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
bool ListsCommand(const Host& host, const json& user, std::string_view command) {
  if (host.setup.hooks_config.empty()) return false;
  const json* list = Member(user, host.setup.hooks_config, "disabled");
  if (list == nullptr || !list->is_array()) return false;
  for (const json& item : *list) {
    if (item.is_string() && item.get<std::string>() == command) return true;
  }
  return false;
}

}  // namespace

std::string SystemHookOverride(const Host& host, std::string_view system_text,
                               std::string_view user_text, std::string_view command) {
  const json user = Parse(user_text);
  if (user.is_discarded()) return {};
  if (ListsCommand(host, user, command)) {
    return Name(host.setup.hooks_config, "disabled") +
           " names the hook's command line, which turns it off whatever the system file says";
  }
  const UserSwitch& the_switch = host.setup.system.user_switch;
  if (the_switch.member.empty() ||
      !IsBoolean(Member(user, the_switch.object, the_switch.member), the_switch.off)) {
    return {};
  }
  const std::string reason = Name(the_switch.object, the_switch.member) + " is " +
                             BooleanText(the_switch.off) + ", which turns hooks off";
  if (the_switch.system_member.empty()) return reason;
  const json system = Parse(system_text);
  if (!system.is_discarded() &&
      IsBoolean(Member(system, the_switch.system_object, the_switch.system_member),
                the_switch.system_value)) {
    return {};
  }
  return reason + " (unless the system file sets " +
         Name(the_switch.system_object, the_switch.system_member) + ": " +
         BooleanText(the_switch.system_value) + ")";
}

std::string SystemHookOverrideForUser(const Host& host, const fs::path& system_file,
                                      std::string_view command) {
  const HostFile user_file = FindHostFile(host, Scope::kUser, {});
  if (!user_file.path) return {};
  const std::string_view switch_file = host.setup.system.user_switch.file;
  const fs::path file =
      switch_file.empty() ? *user_file.path : user_file.path->parent_path() / switch_file;
  const FileText user = ReadFileText(file);
  if (!user.exists || !user.problem.empty()) return {};
  const std::string reason =
      SystemHookOverride(host, ReadFileText(system_file).text, user.text, command);
  return reason.empty() ? reason : file.string() + ": " + reason;
}

}  // namespace ostrel::setup
