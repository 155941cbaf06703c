// SPDX-License-Identifier: Apache-2.0
#include "host/host.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

// GitHub Copilot tools that can reach the web.
constexpr std::array<std::string_view, 10> kCopilotTools = {
    // The CLI's own names (its camelCase "preToolUse" event).
    "bash",
    "powershell",
    "web_fetch",
    // The CLI's Claude-compatible "PreToolUse" event: Bash for bash and
    // powershell, WebFetch for web_fetch.
    "Bash",
    "WebFetch",
    // The VS Code agent.
    "run_in_terminal",
    "send_to_terminal",
    "create_and_run_task",
    "fetch_webpage",
    "open_browser_page",
};
// Cursor tools that reach the web.
constexpr std::array<std::string_view, 3> kCursorTools = {"WebFetch", "Shell", "Fetch"};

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

// Claude Code's shape, read by every host that follows it.
std::string ClaudeDecision(std::string_view message) {
  return Compact({{"hookSpecificOutput", HookSpecificOutput(message)}});
}

// VS Code reads the nested object, the Copilot CLI the flat pair.
std::string CopilotDecision(std::string_view message) {
  return Compact({{"hookSpecificOutput", HookSpecificOutput(message)},
                  {"permissionDecision", kDeny},
                  {"permissionDecisionReason", message}});
}

// Cursor shows user_message to the user and gives agent_message to the model.
std::string CursorDecision(std::string_view message) {
  return Compact({{"permission", kDeny}, {"user_message", message}, {"agent_message", message}});
}

// Gemini CLI reads only a top-level "decision"; it ignores hookSpecificOutput.
std::string GeminiDecision(std::string_view message) {
  return Compact({{"decision", kDeny}, {"reason", message}});
}

// Cline reads only its own members; "cancel" also ends the task.
std::string ClineDecision(std::string_view message) {
  return Compact({{"cancel", true}, {"errorMessage", message}});
}

constexpr Host kGenericHost = {
    "", EventShape::kTopLevel, Inspection::kEveryCall, {}, ClaudeDecision};

// Ids are compared exactly: "Claude" is a generic host.
constexpr std::array<Host, 5> kHosts = {{
    {"claude", EventShape::kTopLevel, Inspection::kNotFromCursor, {}, ClaudeDecision},
    {"cursor", EventShape::kTopLevel, Inspection::kListedToolsOnly, kCursorTools, CursorDecision},
    {"copilot", EventShape::kTopLevel, Inspection::kListedToolsOnly, kCopilotTools,
     CopilotDecision},
    {"gemini", EventShape::kTopLevel, Inspection::kEveryCall, {}, GeminiDecision},
    {"cline", EventShape::kToolCallObject, Inspection::kEveryCall, {}, ClineDecision},
}};

}  // namespace

const Host& FindHost(std::string_view id) {
  const auto* row =
      std::find_if(kHosts.begin(), kHosts.end(), [id](const Host& host) { return host.id == id; });
  return row == kHosts.end() ? kGenericHost : *row;
}

std::span<const Host> KnownHosts() { return kHosts; }

bool ShouldInspect(const Host& host, const ToolCall& call) {
  switch (host.inspection) {
    case Inspection::kEveryCall:
      return true;
    case Inspection::kNotFromCursor:
      // Cursor runs hooks configured for Claude Code; its events are left to
      // the hook registered for "cursor".
      return !call.from_cursor;
    case Inspection::kListedToolsOnly:
      return std::find(host.tools.begin(), host.tools.end(), call.tool_name) != host.tools.end();
  }
  return true;
}

}  // namespace ostrel
