// SPDX-License-Identifier: Apache-2.0
// The check for calls that would turn protection off, on any event and any
// command text: it must end, never throw but for memory, and read the tool
// call's members only where they are.
#include <string_view>

#include "fuzz_helpers.h"
#include "tamper/shell_tamper.h"
#include "tamper/tamper.h"
#include "tool_call/tool_call.h"

namespace {

using ostrel::fuzz::Check;

void CheckEvent(std::string_view text, ostrel::EventShape shape) {
  const ostrel::ToolCall call = ostrel::ParseToolCall(text, shape);
  for (const ostrel::InputMember& member : call.members) {
    Check(member.name < member.value && member.value < call.strings.size(),
          "a member's name comes before its string, both among the strings");
  }
  (void)ostrel::tamper::WouldTurnProtectionOff(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  CheckEvent(text, ostrel::EventShape::kTopLevel);
  CheckEvent(text, ostrel::EventShape::kToolCallObject);
  (void)ostrel::tamper::CommandTurnsProtectionOff(text);
  return 0;
}
