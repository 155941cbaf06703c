// SPDX-License-Identifier: Apache-2.0
#include "setup/status/sample_event.h"

#include <array>
#include <nlohmann/json.hpp>

#include "cmdline/shell_words.h"

namespace ostrel::setup {
namespace {

// How a host lays out the event of a shell tool call.
enum class EventLayout {
  kClaude,    // "hook_event_name", "tool_name", "tool_input": {"command"}
  kCamel,     // "toolName", "toolArgs": {"command"}
  kToolCall,  // "tool_call": {"name", "input": {"commands": [...]}}
};

struct ShellTool {
  std::string_view host;
  EventLayout layout;
  std::string_view tool;
};

// The hosts' shell tools as they reach the hook (docs/hosts.md); a host not
// named here sends Claude Code's.
constexpr auto kShellTools = std::to_array<ShellTool>({
    {"cursor", EventLayout::kClaude, "Shell"},
    {"copilot", EventLayout::kCamel, "bash"},
    {"gemini", EventLayout::kClaude, "run_shell_command"},
    {"qwen", EventLayout::kClaude, "run_shell_command"},
    {"droid", EventLayout::kClaude, "Execute"},
    {"cline", EventLayout::kToolCall, "run_commands"},
});
constexpr ShellTool kClaudeShellTool = {"claude", EventLayout::kClaude, "Bash"};

const ShellTool& ShellToolOf(const Host& host) {
  for (const ShellTool& tool : kShellTools) {
    if (tool.host == host.id) return tool;
  }
  return kClaudeShellTool;
}

}  // namespace

std::string SampleEvent(const Host& host, std::string_view url) {
  const ShellTool& tool = ShellToolOf(host);
  const std::string command = "curl " + cmdline::ShellQuote(url);
  const std::string event_name =
      host.setup.layout == ostrel::Layout::kPlugin ? "PreToolUse" : std::string(host.setup.event);
  nlohmann::ordered_json event;
  switch (tool.layout) {
    case EventLayout::kClaude:
      event = {{"hook_event_name", event_name},
               {"tool_name", tool.tool},
               {"tool_input", {{"command", command}}}};
      break;
    case EventLayout::kCamel:
      event = {{"toolName", tool.tool}, {"toolArgs", {{"command", command}}}};
      break;
    case EventLayout::kToolCall:
      event = {{"hook_event_name", event_name},
               {"tool_call", {{"name", tool.tool}, {"input", {{"commands", {command}}}}}}};
      break;
  }
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ostrel::setup
