#include "hook_client/call_filter.h"

#include <algorithm>
#include <array>
#include <span>

#include "protocol/checked_tools.h"

namespace ostrel {
namespace {

// Tools of the Copilot CLI that reach the web.
constexpr std::array<std::string_view, 3> kCopilotCheckedTools = {"bash", "powershell",
                                                                  "web_fetch"};
// Cursor tools that reach the web.
constexpr std::array<std::string_view, 3> kCursorCheckedTools = {"WebFetch", "Shell", "Fetch"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Tool names are compared exactly: case matters and the whole name must match.
bool ShouldInspect(std::string_view agent, const ToolCall& call) {
  if (agent == "copilot") {
    return Contains(kCopilotCheckedTools, call.tool_name) ||
           Contains(protocol::kVsCodeCheckedTools, call.tool_name);
  }
  if (agent == "cursor") return Contains(kCursorCheckedTools, call.tool_name);
  // Cursor runs hooks configured for Claude Code; its events are left to the
  // hook registered for "cursor".
  if (agent == "claude") return !call.from_cursor;
  return true;
}

}  // namespace ostrel
