#include "fuzz_helpers.h"
#include "tool_call/tool_call.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  const ostrel::ToolCall call = ostrel::ParseToolCall(ostrel::fuzz::AsText(data, size));
  if (!call.parsed) {
    Check(call.tool_name == "unknown" && call.strings.empty() && !call.from_cursor,
          "an unreadable event gives the initial tool call");
  }
  return 0;
}
