// SPDX-License-Identifier: Apache-2.0
#include <string>
#include <string_view>

#include "fuzz_helpers.h"
#include "tool_call/repair.h"
#include "tool_call/tool_call.h"

namespace {

using ostrel::fuzz::Check;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A repaired text needs no further repair: a second pass returns it as it is.
// (One that starts with a byte-order mark loses that one too.)
void CheckRepair(std::string_view text) {
  std::string repaired;
  const std::string_view once = ostrel::RepairEventText(text, repaired);
  if (once.starts_with(kByteOrderMark)) return;
  std::string again;
  Check(ostrel::RepairEventText(once, again).data() == once.data() && again.empty(),
        "a repaired text needs no repair", once);
}

void CheckToolCall(std::string_view text, ostrel::EventShape shape) {
  const ostrel::ToolCall call = ostrel::ParseToolCall(text, shape);
  if (!call.parsed) {
    Check(call.tool_name == "unknown" && call.strings.empty() && !call.from_cursor,
          "an unreadable event gives the initial tool call");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  CheckRepair(text);
  CheckToolCall(text, ostrel::EventShape::kTopLevel);
  CheckToolCall(text, ostrel::EventShape::kToolCallObject);
  return 0;
}
