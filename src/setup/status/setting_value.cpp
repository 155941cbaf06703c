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
  MemberPath path;
  while (!object.empty()) {
    const std::size_t dot = object.find('.');
    path.emplace_back(object.substr(0, dot));
    object = dot == std::string_view::npos ? std::string_view() : object.substr(dot + 1);
  }
  path.emplace_back(member);
  const FoundMember found = FindMember(document, path, kOnTheWay);
  if (!found.problem.empty() || !found.member) return std::nullopt;
  return found.member->value;
}

}  // namespace ostrel::setup
