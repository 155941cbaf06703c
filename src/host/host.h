// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOST_HOST_H_
#define OSTREL_HOST_HOST_H_

#include <span>
#include <string>
#include <string_view>

#include "tool_call/tool_call.h"

namespace ostrel {

// Which tool calls of a host the hook inspects.
enum class Inspection {
  kEveryCall,        // all of them
  kNotFromCursor,    // all but events that Cursor sent with its "cursor_version" mark
  kListedToolsOnly,  // only tools whose name equals an entry of `Host::tools`, letter case included
};

// Everything the hook knows about one agent host, chosen by the `--agent` id.
struct Host {
  std::string_view id;  // empty for the generic host
  EventShape event_shape;
  Inspection inspection;
  std::span<const std::string_view> tools;  // for kListedToolsOnly
  // The deny decision object, as compact JSON text without a newline.
  std::string (*deny_decision)(std::string_view message);
};

// The host with this id, compared byte for byte; the generic host for any id
// that is not in the table.
const Host& FindHost(std::string_view id);

// The hosts with rules of their own (the generic host is not among them).
std::span<const Host> KnownHosts();

// Whether the hook inspects this tool call; the others are allowed without a
// word.
bool ShouldInspect(const Host& host, const ToolCall& call);

}  // namespace ostrel

#endif  // OSTREL_HOST_HOST_H_
