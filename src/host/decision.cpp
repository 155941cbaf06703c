// SPDX-License-Identifier: Apache-2.0
// What each host reads, and the version it was seen in, is in docs/hosts.md:
// the host's section, and its row of the versions the real-host tests prove.
#include "host/decision.h"

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

constexpr std::string_view kDeny = "deny";

// Key order in the text is ascending byte order whatever the order here:
// nlohmann's objects keep their members sorted.
std::string Compact(const nlohmann::json& decision) {
  return decision.dump(-1, ' ', true, nlohmann::json::error_handler_t::strict);
}

nlohmann::json HookSpecificOutput(std::string_view message) {
  return {{"hookEventName", "PreToolUse"},
          {"permissionDecision", kDeny},
          {"permissionDecisionReason", message}};
}

}  // namespace

std::string ClaudeDecision(std::string_view message) {
  return Compact({{"hookSpecificOutput", HookSpecificOutput(message)}});
}

// VS Code reads the nested object (docs/hosts.md, "VS Code": taken from
// GitHub's documentation, no version recorded), Copilot CLI the flat pair
// (its row in the versions table of docs/hosts.md).
std::string CopilotDecision(std::string_view message) {
  return Compact({{"hookSpecificOutput", HookSpecificOutput(message)},
                  {"permissionDecision", kDeny},
                  {"permissionDecisionReason", message}});
}

// Cursor shows user_message to the user and gives agent_message to the model
// (docs/hosts.md, "Cursor": taken from Cursor's hooks documentation; Cursor is
// an editor outside the real-host tests, so no version is recorded).
std::string CursorDecision(std::string_view message) {
  return Compact({{"permission", kDeny}, {"user_message", message}, {"agent_message", message}});
}

// Gemini CLI reads only a top-level "decision" and ignores hookSpecificOutput,
// as seen in the version of its row in the versions table of docs/hosts.md.
std::string GeminiDecision(std::string_view message) {
  return Compact({{"decision", kDeny}, {"reason", message}});
}

// Cline reads only its own members, and "cancel" also ends the task, as seen
// in the version of the Cline CLI row of docs/hosts.md's versions table.
std::string ClineDecision(std::string_view message) {
  return Compact({{"cancel", true}, {"errorMessage", message}});
}

}  // namespace ostrel
