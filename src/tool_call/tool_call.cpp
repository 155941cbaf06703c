#include "tool_call/tool_call.h"

namespace ostrel {

ToolCall ParseToolCall(std::string_view) { return {}; }  // TODO(tool_call)

}  // namespace ostrel
