// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-host-table: prints the host table of src/host/ as JSON on
// standard output, so that the real-host tests' drivers (tests/hosts/, in
// Node) read each host's facts (its --agent id, its files per scope, its
// event) from the table the hook and qz-ostrel-setup use instead of restating
// them. Takes no arguments.
//
//   {"hosts": [{"id": "claude", "in_tier": true, "hook": {...}, "setup": {...}}, ...]}

#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/host.h"

namespace {

using nlohmann::json;

std::string_view Name(ostrel::EventShape shape) {
  switch (shape) {
    case ostrel::EventShape::kTopLevel:
      return "top-level";
    case ostrel::EventShape::kToolCallObject:
      return "tool-call-object";
  }
  return "?";
}

std::string_view Name(ostrel::Inspection inspection) {
  switch (inspection) {
    case ostrel::Inspection::kEveryCall:
      return "every-call";
    case ostrel::Inspection::kNotFromCursor:
      return "not-from-cursor";
    case ostrel::Inspection::kListedToolsOnly:
      return "listed-tools-only";
  }
  return "?";
}

std::string_view Name(ostrel::Layout layout) {
  switch (layout) {
    case ostrel::Layout::kNested:
      return "nested";
    case ostrel::Layout::kFlat:
      return "flat";
    case ostrel::Layout::kScript:
      return "script";
    case ostrel::Layout::kPlugin:
      return "plugin";
  }
  return "?";
}

json HookJson(const ostrel::Host& host) {
  const ostrel::HookRules& rules = host.hook;
  json tools = json::array();
  for (const std::string_view tool : rules.tools) tools.push_back(tool);
  return {{"rules_of_its_own", ostrel::HasRulesOfItsOwn(host.id)},
          {"event_shape", Name(rules.event_shape)},
          {"inspection", Name(rules.inspection)},
          {"tools", tools}};
}

// The system layer; a host without one has an empty folder.
json SystemJson(const ostrel::SystemLayer& layer) {
  return {{"folder", layer.folder}, {"file", layer.file}, {"variable", layer.variable}};
}

json SetupJson(const ostrel::SetupRules& setup) {
  return {{"layout", Name(setup.layout)},
          {"home_variable", setup.home_variable},
          {"home_folder", setup.home_folder},
          {"user_file", setup.user_file},
          {"own_folder", setup.own_folder},
          {"project_file", setup.project_file},
          {"shell", setup.shell},
          {"events_under_hooks", setup.events_under_hooks},
          {"event", setup.event},
          {"command_member", setup.command_member},
          {"also_runs", setup.also_runs},
          {"typed", setup.typed},
          {"timeout_member", setup.timeout_member},
          {"timeout", setup.timeout},
          {"versioned", setup.versioned},
          {"project_trust", setup.project_trust},
          {"note", setup.note},
          {"comments", setup.comments},
          {"off_switch", setup.off_switch},
          {"hooks_config", setup.hooks_config},
          {"system", SystemJson(setup.system)}};
}

}  // namespace

int main() {
  try {
    json hosts = json::array();
    for (const ostrel::Host& host : ostrel::Hosts()) {
      hosts.push_back({{"id", host.id},
                       {"in_tier", host.not_in_tier.empty()},
                       {"not_in_tier", host.not_in_tier},
                       {"hook", HookJson(host)},
                       {"setup", SetupJson(host.setup)}});
    }
    std::cout << json{{"hosts", hosts}}.dump(1) << '\n';
    return std::cout.flush() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "qz-ostrel-host-table: " << e.what() << '\n';
    return 1;
  }
}
