// SPDX-License-Identifier: Apache-2.0
#include "setup/status/sample_event.h"

#include <nlohmann/json.hpp>

#include "cmdline/shell_words.h"

namespace ostrel::setup {

std::string SampleEvent(const Host& host, std::string_view url) {
  const ShellTool& tool = host.setup.shell_tool;
  const std::string command = "curl " + cmdline::ShellQuote(url);
  const std::string event_name =
      host.setup.layout == ostrel::Layout::kPlugin ? "PreToolUse" : std::string(host.setup.event);
  nlohmann::ordered_json event;
  switch (tool.shape) {
    case ShellEventShape::kClaude:
      event = {{"hook_event_name", event_name},
               {"tool_name", tool.name},
               {"tool_input", {{"command", command}}}};
      break;
    case ShellEventShape::kCamel:
      event = {{"toolName", tool.name}, {"toolArgs", {{"command", command}}}};
      break;
    case ShellEventShape::kToolCall:
      event = {{"hook_event_name", event_name},
               {"tool_call", {{"name", tool.name}, {"input", {{"commands", {command}}}}}}};
      break;
  }
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ostrel::setup
