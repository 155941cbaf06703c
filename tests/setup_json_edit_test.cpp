// SPDX-License-Identifier: Apache-2.0
// Editing a host's settings document: strict reading, the entry each host
// gets, refusals where the hooks have the wrong type, and removal that gives
// back the document as it was.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "setup/host_table.h"
#include "setup/json_edit.h"

namespace {

using ostrel::setup::FindHost;
using ostrel::setup::FindOurCommands;
using ostrel::setup::HostSpec;
using ostrel::setup::InstallEntry;
using ostrel::setup::Json;
using ostrel::setup::kHosts;
using ostrel::setup::Layout;
using ostrel::setup::ParseSettings;
using ostrel::setup::RemoveEntries;
using ostrel::setup::SerializeSettings;

constexpr std::string_view kCommand = "/opt/q/bin/qz-ostrel-hook --agent x --endpoint /run/a.sock";
constexpr std::string_view kOtherCommand = "/opt/q/bin/qz-ostrel-hook --agent x --endpoint /b.sock";

Json Parsed(std::string_view text) { return *ParseSettings(text).document; }

TEST(SetupParseSettings, ReadsStrictJsonOnly) {
  const struct {
    std::string_view text;
    std::string_view problem;  // empty when the text is usable
  } cases[] = {
      {"", ""},
      {" \n\t", ""},
      {R"({"b":1,"a":2})", ""},
      {"{\"a\":1,}", "is not valid JSON"},
      {"{\"a\":", "is not valid JSON"},
      {"{\"a\":1} trailing", "is not valid JSON"},
      {"// note\n{\"a\":1}", "holds comments, which this tool cannot keep"},
      {"{\"a\":1 /* note */}", "holds comments, which this tool cannot keep"},
      {"{\"a\":\"\xff\"}", "is not valid JSON"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSettings(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.text;
    EXPECT_EQ(parsed.document.has_value(), c.problem.empty()) << c.text;
  }
}

TEST(SetupParseSettings, MemberOrderSurvivesTheRoundTrip) {
  const std::string text =
      "{\n  \"z\": 1,\n  \"a\": [\n    true,\n    null\n  ],\n  \"m\": {}\n}\n";
  EXPECT_EQ(SerializeSettings(Parsed(text)), text);
}

TEST(SetupJsonEdit, EachHostGetsItsOwnEntryShape) {
  const struct {
    std::string_view host;
    std::string_view expected;
  } cases[] = {
      {"claude",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]}})"},
      {"cursor", R"({"version":1,"hooks":{"preToolUse":[{"command":"C"}]}})"},
      {"copilot",
       R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"C","timeoutSec":30}]}})"},
      {"gemini",
       R"({"hooks":{"BeforeTool":[{"matcher":"*","hooks":[{"type":"command","command":"C","timeout":30000}]}]}})"},
      {"qwen",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]}})"},
      {"codex",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C","timeout":30}]}]}})"},
      {"droid", R"({"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]})"},
  };
  for (const auto& c : cases) {
    Json document = Json::object();
    const auto result = InstallEntry(document, *FindHost(c.host), "C");
    EXPECT_EQ(result.problem, "") << c.host;
    EXPECT_EQ(document.dump(), c.expected) << c.host;
  }
}

TEST(SetupJsonEdit, WrongTypesWhereTheHooksGoAreRefusedUntouched) {
  const struct {
    std::string_view host;
    std::string_view text;
    std::string_view problem;
  } cases[] = {
      {"claude", "[]", "the top level is not a JSON object"},
      {"claude", R"({"hooks":[]})", "\"hooks\" is not an object"},
      {"claude", R"({"hooks":{"PreToolUse":{}}})", "\"PreToolUse\" is not a list"},
      {"cursor", R"({"hooks":{"preToolUse":"x"}})", "\"preToolUse\" is not a list"},
      {"droid", R"({"PreToolUse":null})", "\"PreToolUse\" is not a list"},
      {"droid", "\"text\"", "the top level is not a JSON object"},
  };
  for (const auto& c : cases) {
    const HostSpec& host = *FindHost(c.host);
    const Json original = Parsed(c.text);
    Json installed = original;
    EXPECT_EQ(InstallEntry(installed, host, kCommand).problem, c.problem) << c.text;
    Json removed = original;
    EXPECT_EQ(RemoveEntries(removed, host).problem, c.problem) << c.text;
    std::string problem;
    EXPECT_TRUE(FindOurCommands(original, host, problem).empty());
    EXPECT_EQ(problem, c.problem) << c.text;
    EXPECT_EQ(installed, original) << c.text;
    EXPECT_EQ(removed, original) << c.text;
  }
}

// Entries that are not ours, or not entries at all, are never touched.
constexpr std::string_view kCrowdedSettings = R"({
  "theme": "dark",
  "hooks": {
    "PreToolUse": [
      {"matcher": "Bash", "hooks": [{"type": "command", "command": "audit"}]},
      {"matcher": "*", "hooks": "not a list"},
      7,
      {"command": "/usr/bin/qz-ostrel-hook-old --agent x --endpoint /s"}
    ]
  },
  "PreToolUse": [{"matcher": "Execute", "hooks": [{"type": "command", "command": "log"}]}],
  "version": 3
})";

TEST(SetupJsonEdit, InstallThenRemoveGivesBackTheDocument) {
  for (const HostSpec& host : kHosts) {
    if (host.layout == Layout::kScript) continue;
    for (const std::string_view text : {std::string_view("{}"), kCrowdedSettings}) {
      const Json original = Parsed(text);
      Json document = original;
      ASSERT_EQ(InstallEntry(document, host, kCommand).problem, "") << host.name;
      std::string problem;
      EXPECT_EQ(FindOurCommands(document, host, problem),
                std::vector<std::string>{std::string(kCommand)})
          << host.name;
      const auto removed = RemoveEntries(document, host);
      EXPECT_EQ(removed.found, 1U) << host.name;
      // An empty file gets the containers that held the entry; they stay.
      if (text == kCrowdedSettings) {
        EXPECT_EQ(document, original) << host.name;
      }
      EXPECT_TRUE(FindOurCommands(document, host, problem).empty()) << host.name;
    }
  }
}

TEST(SetupJsonEdit, SecondInstallUpdatesInPlaceAndDropsDuplicates) {
  const HostSpec& claude = *FindHost("claude");
  Json document = Json::object();
  InstallEntry(document, claude, kOtherCommand);
  // A hand-made copy of our entry, as a user might have pasted it twice.
  document["hooks"]["PreToolUse"].push_back(document["hooks"]["PreToolUse"][0]);
  const auto result = InstallEntry(document, claude, kCommand);
  EXPECT_EQ(result.found, 2U);
  std::string problem;
  EXPECT_EQ(FindOurCommands(document, claude, problem),
            std::vector<std::string>{std::string(kCommand)});
  EXPECT_EQ(document["hooks"]["PreToolUse"].size(), 1U);

  const Json before = document;
  EXPECT_EQ(InstallEntry(document, claude, kCommand).found, 1U);
  EXPECT_EQ(document, before);
}

TEST(SetupJsonEdit, RemoveDropsOnlyWhatBecomesEmptyThroughIt) {
  const HostSpec& claude = *FindHost("claude");
  Json document = Parsed(R"({"hooks":{"PreToolUse":[
      {"matcher":"*","hooks":[{"type":"command","command":"qz-ostrel-hook --agent claude --endpoint /s"}]}],
    "PostToolUse":[]}})");
  EXPECT_EQ(RemoveEntries(document, claude).found, 1U);
  EXPECT_EQ(document.dump(), R"({"hooks":{"PostToolUse":[]}})");

  Json untouched = Parsed(R"({"hooks":{"PreToolUse":[]}})");
  EXPECT_EQ(RemoveEntries(untouched, claude).found, 0U);
  EXPECT_EQ(untouched.dump(), R"({"hooks":{"PreToolUse":[]}})");
}

}  // namespace
