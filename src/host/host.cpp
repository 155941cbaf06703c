// SPDX-License-Identifier: Apache-2.0
#include "host/host.h"

#include <algorithm>

namespace ostrel {
namespace {

constexpr HookRules kGenericRules{};

}  // namespace

bool operator==(const HookRules& a, const HookRules& b) {
  return a.event_shape == b.event_shape && a.inspection == b.inspection &&
         std::ranges::equal(a.tools, b.tools) && a.deny_decision == b.deny_decision;
}

const Host* FindHost(std::string_view id) {
  const std::span<const Host> hosts = Hosts();
  const auto row =
      std::find_if(hosts.begin(), hosts.end(), [id](const Host& host) { return host.id == id; });
  return row == hosts.end() ? nullptr : &*row;
}

const HookRules& HookRulesFor(std::string_view id) {
  const Host* host = FindHost(id);
  return host == nullptr ? kGenericRules : host->hook;
}

bool HasRulesOfItsOwn(std::string_view id) { return HookRulesFor(id) != kGenericRules; }

bool ShouldInspect(const HookRules& host, const ToolCall& call) {
  switch (host.inspection) {
    case Inspection::kEveryCall:
      return true;
    case Inspection::kNotFromCursor:
      return !LeftToAnotherHost(host, call);
    case Inspection::kListedToolsOnly:
      return std::find(host.tools.begin(), host.tools.end(), call.tool_name) != host.tools.end();
  }
  return true;
}

bool LeftToAnotherHost(const HookRules& host, const ToolCall& call) {
  // Cursor runs hooks configured for Claude Code (docs/hosts.md, "Claude
  // Code"); its events are left to the hook registered for "cursor".
  return host.inspection == Inspection::kNotFromCursor && call.from_cursor;
}

}  // namespace ostrel
