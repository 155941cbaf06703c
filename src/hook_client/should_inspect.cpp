#include "hook_client/should_inspect.h"

namespace ostrel {

bool ShouldInspect(std::string_view, const ToolCall&) { return true; }  // TODO(hook_client)

}  // namespace ostrel
