#ifndef OSTREL_HOOK_CLIENT_CALL_FILTER_H_
#define OSTREL_HOOK_CLIENT_CALL_FILTER_H_

#include <string_view>

#include "tool_call/tool_call.h"

namespace ostrel {

// Whether the hook inspects this tool call, by host id and tool name. The
// others are allowed without a word.
bool ShouldInspect(std::string_view agent, const ToolCall& call);

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_CALL_FILTER_H_
