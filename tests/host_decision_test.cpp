// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/decision.h"
#include "host/host.h"

namespace ostrel {
namespace {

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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HookRulesFor(c.agent).deny_decision("M"), c.decision) << c.agent;
  }
}

// Hosts that validate the decision against a closed schema (Codex CLI, at the
// version of its row in docs/hosts.md's versions table) reject it when it
// carries any member they do not know: the generic decision holds these
// members and no others.
TEST(DenyDecision, GenericDecisionHasExactlyClaudesMembers) {
  const nlohmann::json decision =
      nlohmann::json::parse(HookRulesFor("any-host").deny_decision("message"));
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
  for (const Host& host : Hosts()) {
    const std::string text = host.hook.deny_decision("caf\u00e9 \"q\"");
    EXPECT_NE(text.find(R"(caf\u00e9 \"q\")"), std::string::npos) << host.id << ": " << text;
  }
}

}  // namespace
}  // namespace ostrel
