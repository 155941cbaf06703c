// SPDX-License-Identifier: Apache-2.0
#include "host/host.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace ostrel {
namespace {

struct InspectCase {
  std::string agent;
  std::string tool;
  bool from_cursor;
  bool inspected;
};

TEST(ShouldInspect, ChoosesByHostAndExactToolName) {
  const InspectCase cases[] = {
      // copilot: its CLI tools, the names its Claude-compatible event gives
      // the shell and fetch tools, and the VS Code agent tools; case-sensitive.
      {"copilot", "bash", false, true},
      {"copilot", "powershell", false, true},
      {"copilot", "web_fetch", false, true},
      {"copilot", "Bash", false, true},
      {"copilot", "WebFetch", false, true},
      {"copilot", "run_in_terminal", false, true},
      {"copilot", "send_to_terminal", false, true},
      {"copilot", "create_and_run_task", false, true},
      {"copilot", "fetch_webpage", false, true},
      {"copilot", "open_browser_page", false, true},
      {"copilot", "BASH", false, false},
      {"copilot", "webfetch", false, false},
      {"copilot", "Web_fetch", false, false},
      {"copilot", "PowerShell", false, false},
      {"copilot", "Read", false, false},
      {"copilot", "edit", false, false},
      {"copilot", "bash ", false, false},
      // cursor: its own three tools only.
      {"cursor", "Shell", false, true},
      {"cursor", "WebFetch", false, true},
      {"cursor", "Fetch", false, true},
      {"cursor", "shell", false, false},
      {"cursor", "Read", false, false},
      {"cursor", "bash", true, false},
      // claude: everything except events that Cursor sent.
      {"claude", "Bash", false, true},
      {"claude", "Write", false, true},
      {"claude", "Shell", true, false},
      // gemini and cline: everything, like a generic host; so do the hosts
      // whose rules are the generic host's.
      {"gemini", "run_shell_command", false, true},
      {"gemini", "anything", true, true},
      {"cline", "run_commands", false, true},
      {"cline", "unknown", true, true},
      {"qwen", "run_shell_command", true, true},
      {"droid", "Execute", false, true},
      // any other id, other letter case included: everything.
      {"Claude", "Shell", true, true},
      {"Cursor", "anything", false, true},
      {"Copilot", "Read", false, true},
      {"windsurf", "unknown", true, true},
      // the plugin hosts: the plugin hands over every call, which is inspected.
      {"opencode", "bash", false, true},
      {"kilo", "webfetch", false, true},
      {"pi", "read", false, true},
  };
  for (const InspectCase& c : cases) {
    ToolCall call;
    call.tool_name = c.tool;
    call.parsed = true;
    call.from_cursor = c.from_cursor;
    EXPECT_EQ(ShouldInspect(HookRulesFor(c.agent), call), c.inspected)
        << c.agent << " / " << c.tool << " / from_cursor=" << c.from_cursor;
  }
}

TEST(FindHost, KnowsEachIdOnceAndNoneEmpty) {
  std::set<std::string_view> ids;
  for (const Host& host : Hosts()) {
    EXPECT_FALSE(host.id.empty());
    EXPECT_TRUE(ids.insert(host.id).second) << host.id;
    EXPECT_EQ(FindHost(host.id), &host);
    EXPECT_EQ(&HookRulesFor(host.id), &host.hook);
  }
  for (const std::string_view id : {"claude ", "Claude", "", "auggie"}) {
    EXPECT_EQ(FindHost(id), nullptr) << id;
    EXPECT_EQ(HookRulesFor(id), HookRules{}) << id;
    EXPECT_FALSE(HasRulesOfItsOwn(id)) << id;
  }
}

// The hosts that the hook has always treated as generic keep the generic
// rules (and the dry run still calls them generic); the others have their own.
TEST(HookRulesFor, GenericRulesForTheHostsWithoutRulesOfTheirOwn) {
  for (const std::string_view id : {"qwen", "codex", "droid"}) {
    ASSERT_NE(FindHost(id), nullptr) << id;
    EXPECT_FALSE(HasRulesOfItsOwn(id)) << id;
  }
  for (const std::string_view id : {"claude", "cursor", "copilot", "gemini", "cline"}) {
    EXPECT_TRUE(HasRulesOfItsOwn(id)) << id;
  }
}

}  // namespace
}  // namespace ostrel
