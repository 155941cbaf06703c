#include "hook_client/call_filter.h"

#include <gtest/gtest.h>

#include <string>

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
      // copilot: its CLI tools and the VS Code agent tools, case-sensitive.
      {"copilot", "bash", false, true},
      {"copilot", "powershell", false, true},
      {"copilot", "web_fetch", false, true},
      {"copilot", "run_in_terminal", false, true},
      {"copilot", "send_to_terminal", false, true},
      {"copilot", "create_and_run_task", false, true},
      {"copilot", "fetch_webpage", false, true},
      {"copilot", "open_browser_page", false, true},
      {"copilot", "Bash", false, false},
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
      // any other id, other letter case included: everything.
      {"Claude", "Shell", true, true},
      {"Cursor", "anything", false, true},
      {"windsurf", "unknown", true, true},
  };
  for (const InspectCase& c : cases) {
    ToolCall call;
    call.tool_name = c.tool;
    call.parsed = true;
    call.from_cursor = c.from_cursor;
    EXPECT_EQ(ShouldInspect(c.agent, call), c.inspected)
        << c.agent << " / " << c.tool << " / from_cursor=" << c.from_cursor;
  }
}

}  // namespace
}  // namespace ostrel
