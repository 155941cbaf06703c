// SPDX-License-Identifier: Apache-2.0
#include "host/host.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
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
      // gemini and cline: everything, like a generic host.
      {"gemini", "run_shell_command", false, true},
      {"gemini", "anything", true, true},
      {"cline", "run_commands", false, true},
      {"cline", "unknown", true, true},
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
    EXPECT_EQ(ShouldInspect(FindHost(c.agent), call), c.inspected)
        << c.agent << " / " << c.tool << " / from_cursor=" << c.from_cursor;
  }
}

// The exact bytes each host reads; "M" stands for the message, which the
// hosts show or give to the model.
TEST(DenyDecision, TakesTheShapeOfTheHost) {
  constexpr std::string_view kClaudeShape =
      R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny",)"
      R"("permissionDecisionReason":"M"}})";
  const struct {
    std::string_view agent;
    std::string_view decision;
  } cases[] = {
      {"claude", kClaudeShape},
      {"copilot",
       R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny",)"
       R"("permissionDecisionReason":"M"},"permissionDecision":"deny",)"
       R"("permissionDecisionReason":"M"})"},
      {"cursor", R"({"agent_message":"M","permission":"deny","user_message":"M"})"},
      {"gemini", R"({"decision":"deny","reason":"M"})"},
      {"cline", R"({"cancel":true,"errorMessage":"M"})"},
      {"Cursor", kClaudeShape},
      {"Gemini", kClaudeShape},
      {"codex", kClaudeShape},
      {"", kClaudeShape},
      // The plugin that OpenCode, Kilo and pi load refuses a call only on this shape.
      {"opencode", kClaudeShape},
      {"kilo", kClaudeShape},
      {"pi", kClaudeShape},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindHost(c.agent).deny_decision("M"), c.decision) << c.agent;
  }
}

// Hosts that validate the decision against a closed schema (Codex) reject it
// when it carries any member they do not know: the generic decision holds
// these members and no others.
TEST(DenyDecision, GenericDecisionHasExactlyClaudesMembers) {
  const nlohmann::json decision =
      nlohmann::json::parse(FindHost("any-host").deny_decision("message"));
  ASSERT_TRUE(decision.is_object());
  EXPECT_EQ(decision.size(), 1u);
  const nlohmann::json& nested = decision.at("hookSpecificOutput");
  EXPECT_EQ(nested, (nlohmann::json{{"hookEventName", "PreToolUse"},
                                    {"permissionDecision", "deny"},
                                    {"permissionDecisionReason", "message"}}));
}

// Message text outside ASCII reaches the host as escapes, so the output is
// plain ASCII whatever the message.
TEST(DenyDecision, WritesTheMessageAsAsciiJson) {
  for (const Host& host : KnownHosts()) {
    const std::string text = host.deny_decision("caf\u00e9 \"q\"");
    EXPECT_NE(text.find(R"(caf\u00e9 \"q\")"), std::string::npos) << host.id << ": " << text;
  }
}

TEST(FindHost, KnowsEachIdOnceAndNoneEmpty) {
  std::set<std::string_view> ids;
  for (const Host& host : KnownHosts()) {
    EXPECT_FALSE(host.id.empty());
    EXPECT_TRUE(ids.insert(host.id).second) << host.id;
    EXPECT_EQ(&FindHost(host.id), &host);
  }
  EXPECT_TRUE(FindHost("claude ").id.empty());
  EXPECT_TRUE(FindHost("").id.empty());
}

}  // namespace
}  // namespace ostrel
