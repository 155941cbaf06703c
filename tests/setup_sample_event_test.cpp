// SPDX-License-Identifier: Apache-2.0
// The sample event of `qz-ostrel-setup test` is one the hook inspects for
// every host, and carries the address given.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/host.h"
#include "setup/status/sample_event.h"
#include "tool_call/tool_call.h"

namespace {

TEST(SetupSampleEvent, EveryHostsHookInspectsItsEvent) {
  constexpr std::string_view kUrl = "https://malware-test.example/it's";
  for (const ostrel::Host& host : ostrel::Hosts()) {
    SCOPED_TRACE(host.id);
    const std::string event = ostrel::setup::SampleEvent(host, kUrl);
    EXPECT_TRUE(event.ends_with("}\n")) << event;
    const ostrel::ToolCall call = ostrel::ParseToolCall(event, host.hook.event_shape);
    EXPECT_TRUE(call.parsed);
    EXPECT_TRUE(ostrel::ShouldInspect(host.hook, call)) << call.tool_name;
    EXPECT_TRUE(std::any_of(call.strings.begin(), call.strings.end(), [&](const std::string& text) {
      return text.find("https://malware-test.example/it") != std::string::npos;
    })) << event;
  }
}

}  // namespace
