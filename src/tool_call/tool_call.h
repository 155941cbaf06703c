// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TOOL_CALL_TOOL_CALL_H_
#define OSTREL_TOOL_CALL_TOOL_CALL_H_

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// What the hook needs to know about one tool call, read from a host's event.
struct ToolCall {
  std::string tool_name = "unknown";  // as the event spells it
  std::vector<std::string> strings;   // the texts to search for web addresses
  bool parsed = false;                // the event was a JSON object
  bool from_cursor = false;           // the event carries a string "cursor_version"
};

// Where an event holds the tool call.
enum class EventShape {
  kTopLevel,  // the tool's name and input are members of the event itself
  // The tool's name and input are the "name" and "input" members of the
  // event's "tool_call" object; an event without that object is read as
  // kTopLevel.
  kToolCallObject,
};

// Reads a hook event. Total: any bytes give a ToolCall; only memory exhaustion
// throws.
ToolCall ParseToolCall(std::string_view payload, EventShape shape = EventShape::kTopLevel);

}  // namespace ostrel

#endif  // OSTREL_TOOL_CALL_TOOL_CALL_H_
