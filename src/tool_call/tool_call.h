// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TOOL_CALL_TOOL_CALL_H_
#define OSTREL_TOOL_CALL_TOOL_CALL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A string of the tool's input that stood under a member name: where the
// name and the string are in ToolCall::strings. A string in a list stands
// under the list's name.
struct InputMember {
  std::size_t name;
  std::size_t value;
};

// What the hook needs to know about one tool call, read from a host's event.
struct ToolCall {
  std::string tool_name = "unknown";  // as the event spells it
  std::vector<std::string> strings;   // the texts to search for web addresses
  // For a tool whose every input string is searched (no table entry names
  // its members): which of `strings` are members' names and values, so that
  // a file tool's path and texts can be read without copying them.
  std::vector<InputMember> members;
  bool parsed = false;       // the event was a JSON object
  bool from_cursor = false;  // the event carries a string "cursor_version"
};

// Whether the tool's searched input is a command line the host runs (the
// shell tools the hook reads for web addresses by their "command" member).
bool IsCommandTool(std::string_view tool_name);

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
