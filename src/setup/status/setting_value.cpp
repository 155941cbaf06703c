// SPDX-License-Identifier: Apache-2.0
#include "setup/status/setting_value.h"

#include <string>
#include <vector>

namespace ostrel::setup {
namespace {

constexpr std::string_view kOnTheWay = "on the way to a switch";

}  // namespace

std::optional<JsonValue> SettingValue(const Document& document, std::string_view object,
                                      std::string_view member) {
  if (!document.problem.empty() || !document.scanned.root ||
      document.scanned.root->kind != JsonKind::kObject) {
    return std::nullopt;
  }
  std::vector<JsonMember> members = document.root_members;
  std::string twice;
  while (!object.empty()) {
    const std::size_t dot = object.find('.');
    const JsonMember* holder = Lookup(members, object.substr(0, dot), twice, kOnTheWay);
    if (holder == nullptr || holder->value.kind != JsonKind::kObject) return std::nullopt;
    members = ObjectMembers(document.scanned, holder->value);
    object = dot == std::string_view::npos ? std::string_view() : object.substr(dot + 1);
  }
  const JsonMember* found = Lookup(members, member, twice, kOnTheWay);
  if (found == nullptr) return std::nullopt;
  return found->value;
}

}  // namespace ostrel::setup
