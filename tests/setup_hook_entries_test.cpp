// SPDX-License-Identifier: Apache-2.0
// Editing a host's settings text: the entry each host gets, only our bytes
// changed and in the file's own style, refusals that leave the text as it
// was, what counts as ours, and whether the host would run it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/host.h"
#include "setup/json/scan.h"
#include "setup/registration/hook_command.h"
#include "setup/registration/hook_entries.h"
#include "setup_invocation.h"

namespace {

using ostrel::FindHost;
using ostrel::setup::EditResult;
using ostrel::setup::FindEntries;
using ostrel::setup::InstallEntry;
using ostrel::setup::RemoveEntries;
using ostrel::testing::InvocationOf;

constexpr std::string_view kCommand = "/opt/q/bin/qz-ostrel-hook --agent x --endpoint /run/a.sock";

// Claude's file with one hook that runs `command`.
std::string ClaudeFileWith(std::string_view command) {
  return R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":)" +
         ostrel::setup::QuoteJsonString(command) + "}]}]}}";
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
    // A compact file gets a compact entry.
    const EditResult result = InstallEntry(R"({"a":0})", *FindHost(c.host), InvocationOf("C"));
    EXPECT_EQ(result.problem, "") << c.host;
    EXPECT_EQ(result.text, R"({"a":0,)" + std::string(c.expected.substr(1))) << c.host;
  }
}

TEST(SetupJsonEdit, NewAndEmptyFilesGetTwoSpaceIndentation) {
  const std::string expected =
      "{\n  \"hooks\": {\n    \"PreToolUse\": [\n      {\n        \"matcher\": \"*\",\n"
      "        \"hooks\": [\n          {\n            \"type\": \"command\",\n"
      "            \"command\": \"C\"\n          }\n        ]\n      }\n    ]\n  }\n}\n";
  for (const std::string_view text : {"", " \n", "{}\n"}) {
    EXPECT_EQ(InstallEntry(text, *FindHost("claude"), InvocationOf("C")).text, expected) << text;
  }
}

TEST(SetupJsonEdit, OnlyOurBytesChangeInTheFilesOwnStyle) {
  const struct {
    std::string_view name;
    std::string_view before;
    std::string_view installed;
  } cases[] = {
      {"tabs, CRLF, a byte-order mark, numbers and escapes as written",
       "\xef\xbb\xbf{\r\n\t\"n\": [18446744073709551617, 1e-7, 1e3, 1.10, -0, 1e400],\r\n"
       "\t\"s\": \"\\/\\u00e9\\ud800\"\r\n}",
       "\xef\xbb\xbf{\r\n\t\"n\": [18446744073709551617, 1e-7, 1e3, 1.10, -0, 1e400],\r\n"
       "\t\"s\": \"\\/\\u00e9\\ud800\",\r\n\t\"hooks\": {\r\n\t\t\"PreToolUse\": [\r\n\t\t\t{\r\n"
       "\t\t\t\t\"matcher\": \"*\",\r\n\t\t\t\t\"hooks\": [\r\n\t\t\t\t\t{\r\n"
       "\t\t\t\t\t\t\"type\": \"command\",\r\n\t\t\t\t\t\t\"command\": \"C\"\r\n"
       "\t\t\t\t\t}\r\n\t\t\t\t]\r\n\t\t\t}\r\n\t\t]\r\n\t}\r\n}"},
      {"compact with spaces after separators",
       R"({"a": 1, "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "audit"}]}]}})",
       R"({"a": 1, "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "audit"}]}, {"matcher": "*", "hooks": [{"type": "command", "command": "C"}]}]}})"},
      {"four spaces, the event list present",
       "{\n    \"hooks\": {\n        \"PreToolUse\": []\n    }\n}\n",
       "{\n    \"hooks\": {\n        \"PreToolUse\": [\n            {\n"
       "                \"matcher\": \"*\",\n                \"hooks\": [\n"
       "                    {\n                        \"type\": \"command\",\n"
       "                        \"command\": \"C\"\n                    }\n"
       "                ]\n            }\n        ]\n    }\n}\n"},
      {"a duplicate key away from our path stays",
       R"({"x":1,"x":2,"hooks":{"PostToolUse":[],"PostToolUse":[]}})",
       R"({"x":1,"x":2,"hooks":{"PostToolUse":[],"PostToolUse":[],"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]}})"},
  };
  for (const auto& c : cases) {
    const EditResult installed = InstallEntry(c.before, *FindHost("claude"), InvocationOf("C"));
    EXPECT_EQ(installed.problem, "") << c.name;
    EXPECT_EQ(installed.text, c.installed) << c.name;
  }
}

TEST(SetupJsonEdit, CommentsAreKeptForHostsWhoseReaderTakesThemAndRefusedElsewhere) {
  const std::string_view text =
      "// team settings\n{\n  /* look */ \"theme\": \"dark\", // or light\n  \"hooks\": {\n"
      "    \"AfterTool\": [] // none yet\n  }\n}\n";
  const EditResult gemini = InstallEntry(text, *FindHost("gemini"), InvocationOf(kCommand));
  EXPECT_EQ(gemini.problem, "");
  EXPECT_EQ(gemini.text.substr(0, 80), text.substr(0, 80));
  EXPECT_EQ(RemoveEntries(gemini.text, *FindHost("gemini")).text, text);
  // A comment before our entry stays, and so does the line break that ends it.
  const std::string_view commented_ours =
      "{\"hooks\": {\"BeforeTool\": [{\"hooks\": []}, // ours next\n"
      "{\"hooks\": [{\"type\": \"command\", \"command\": \"qz-ostrel-hook\"}]}]}}";
  EXPECT_EQ(RemoveEntries(commented_ours, *FindHost("gemini")).text,
            "{\"hooks\": {\"BeforeTool\": [{\"hooks\": []} // ours next\n]}}");
  EXPECT_EQ(InstallEntry(text, *FindHost("claude"), InvocationOf(kCommand)).problem,
            "holds comments, which claude is not known to accept");
  EXPECT_EQ(InstallEntry("{\"a\":1,}", *FindHost("gemini"), InvocationOf(kCommand)).problem,
            "is not valid JSON");
}

TEST(SetupJsonEdit, WhatCannotBeEditedSoundlyIsRefused) {
  const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const struct {
    std::string_view host;
    std::string text;
    std::string_view problem;
  } cases[] = {
      {"claude", std::string("{\"a\":1}\0{\"b\":2,\"keep\":\"me\"}", 26), "holds a NUL byte"},
      {"claude", R"({"hooks":{"PreToolUse":[]},"hooks":{}})",
       "has \"hooks\" twice on the way to the hook's entry"},
      {"claude", R"({"hooks":{"PreToolUse":[],"PreToolUse":[]}})",
       "has \"PreToolUse\" twice on the way to the hook's entry"},
      {"claude", deep, "nests deeper than 512 levels"},
      {"claude", "\xff\xfe{\0}\0", "is encoded in UTF-16, not UTF-8"},
      {"claude", "{\"a\":\"\xc3\x28\"}", "is not valid UTF-8"},
      {"claude", "{\"a\":\"\xed\xa0\x80\"}", "is not valid UTF-8"},
      {"claude", "{\"a\":1} trailing", "is not valid JSON"},
      {"claude", "{\"a\":NaN}", "is not valid JSON"},
      {"claude", "[]", "the top level is not a JSON object"},
      {"claude", R"({"hooks":[]})", "\"hooks\" is not an object"},
      {"cursor", R"({"hooks":{"preToolUse":"x"}})", "\"preToolUse\" is not a list"},
      {"droid", R"({"PreToolUse":null})", "\"PreToolUse\" is not a list"},
  };
  for (const auto& c : cases) {
    const auto& host = *FindHost(c.host);
    EXPECT_EQ(InstallEntry(c.text, host, InvocationOf(kCommand)).problem, c.problem)
        << c.text.substr(0, 60);
    EXPECT_EQ(RemoveEntries(c.text, host).problem, c.problem) << c.text.substr(0, 60);
    EXPECT_EQ(FindEntries(c.text, host).problem, c.problem) << c.text.substr(0, 60);
  }
}

TEST(SetupJsonEdit, OnlyEntriesThatRunTheHookAreOurs) {
  const struct {
    std::string_view command;
    bool ours;
  } cases[] = {
      {"/usr/bin/qz-ostrel-hook --agent claude --endpoint /s", true},
      {"exec '/opt/a b/qz-ostrel-hook' --agent claude --endpoint-hex 2f73", true},
      {"logger -t audit \"qz-ostrel-hook was called\"", false},
      {"/usr/bin/qz-ostrel-hook --agent claude --endpoint /s; exit 2", false},
      {"/usr/bin/qz-ostrel-hook --agent claude --endpoint /s && audit", false},
      {"/usr/bin/qz-ostrel-hook --agent claude --endpoint /s | tee /tmp/log", false},
      {"/usr/bin/qz-ostrel-hook --agent claude --endpoint /s 2>/dev/null", false},
      {"/usr/bin/qz-ostrel-hook --agent claude --verbose --endpoint /s", false},
      {"/usr/bin/qz-ostrel-hook-old --agent claude --endpoint /s", false},
  };
  for (const auto& c : cases) {
    const std::string text = ClaudeFileWith(c.command);
    const auto& claude = *FindHost("claude");
    EXPECT_EQ(FindEntries(text, claude).entries.size(), c.ours ? 1U : 0U) << c.command;
    const EditResult removed = RemoveEntries(text, claude);
    EXPECT_EQ(removed.text == text, !c.ours) << c.command;
    const EditResult installed = InstallEntry(text, claude, InvocationOf(kCommand));
    EXPECT_EQ(installed.updated, c.ours) << c.command;
    if (!c.ours) {
      EXPECT_EQ(RemoveEntries(installed.text, claude).text, text) << c.command;
    }
  }
}

TEST(SetupJsonEdit, AHookNamedWithItsPathIsOursUnderAnyName) {
  const std::string text =
      R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"/opt/guard --agent claude --endpoint /s"}]}]}})";
  const auto& claude = *FindHost("claude");
  EXPECT_TRUE(FindEntries(text, claude).entries.empty());
  EXPECT_EQ(FindEntries(text, claude, "/opt/guard").entries.size(), 1U);
  const EditResult again =
      InstallEntry(text, claude, InvocationOf("/opt/guard --agent claude --endpoint /t"));
  EXPECT_TRUE(again.updated);
  EXPECT_EQ(FindEntries(again.text, claude, "/opt/guard").entries.size(), 1U);
  EXPECT_EQ(RemoveEntries(text, claude, "/opt/guard").text, R"({})");
}

TEST(SetupJsonEdit, CopilotFieldsThatRunAnotherProgramAreNeverTouched) {
  const auto& copilot = *FindHost("copilot");
  const std::string mixed =
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"/opt/guard/run","powershell":"qz-ostrel-hook --agent copilot --endpoint /s"}]}})";
  const auto found = FindEntries(mixed, copilot).entries;
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].inactive, "the command line is in \"powershell\", which copilot does not run");
  const EditResult installed = InstallEntry(mixed, copilot, InvocationOf(kCommand));
  EXPECT_FALSE(installed.updated);
  EXPECT_EQ(
      installed.text,
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"/opt/guard/run","powershell":"qz-ostrel-hook --agent copilot --endpoint /s"},{"type":"command","bash":")" +
          std::string(kCommand) + R"(","timeoutSec":30}]}})");
  EXPECT_EQ(RemoveEntries(installed.text, copilot).text,
            R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"/opt/guard/run"}]}})");
  // Our command in the member that runs, beside another program's: updated
  // in place, the other member untouched.
  const std::string runs_ours =
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"qz-ostrel-hook --agent copilot --endpoint /s","powershell":"C:\\guard.ps1"}]}})";
  const EditResult updated = InstallEntry(runs_ours, copilot, InvocationOf(kCommand));
  EXPECT_TRUE(updated.updated);
  EXPECT_EQ(updated.text, R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":")" +
                              std::string(kCommand) + R"(","powershell":"C:\\guard.ps1"}]}})");
  // "command" runs too, in place of "bash".
  const std::string command_member =
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","command":"qz-ostrel-hook --agent copilot --endpoint /s"}]}})";
  EXPECT_EQ(FindEntries(command_member, copilot).entries.at(0).inactive, "");
}

// Copilot's line ends so that it exits 0 without the hook. The bare line an
// earlier install wrote is ours and is updated to it in place; that line is
// ours too, found and removed.
TEST(SetupJsonEdit, CopilotBareLineIsUpdatedToTheOneThatExitsZeroWithoutTheHook) {
  const auto& copilot = *FindHost("copilot");
  const std::string bare =
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"/b/qz-ostrel-hook --agent copilot --endpoint /s","timeoutSec":30}]}})";
  const auto invocation = ostrel::setup::MakeInvocation("/b/qz-ostrel-hook", copilot, "/s");
  const EditResult updated = InstallEntry(bare, copilot, invocation);
  EXPECT_TRUE(updated.updated);
  EXPECT_EQ(
      updated.text,
      R"({"version":1,"hooks":{"preToolUse":[{"type":"command","bash":"/b/qz-ostrel-hook --agent copilot --endpoint /s || true","timeoutSec":30}]}})");
  const auto found = FindEntries(updated.text, copilot).entries;
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].command, invocation.command);
  EXPECT_EQ(found[0].inactive, "");
  const EditResult again = InstallEntry(updated.text, copilot, invocation);
  EXPECT_EQ(again.text, updated.text);
  EXPECT_EQ(RemoveEntries(updated.text, copilot).text, R"({"version":1})");
}

TEST(SetupJsonEdit, StatusSaysWhyTheHostWouldNotRunOurEntryAndInstallFixesWhatIsOurs) {
  const std::string ours = "\"command\":\"qz-ostrel-hook --agent claude --endpoint /s\"";
  const struct {
    std::string_view host;
    std::string text;
    std::string_view inactive;
    std::string_view installed;  // empty: the switch is not ours to change
  } cases[] = {
      {"claude",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command",)" + ours + "}]}]}}",
       "the matcher \"Bash\" leaves out tools the hook inspects",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command",)"
       "\"command\":\"C\"}]}]}}"},
      {"claude",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"audit"},{"type":"command",)" +
           ours + "}]}]}}",
       "the matcher \"Bash\" leaves out tools the hook inspects",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"audit"}]},{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]}})"},
      {"claude",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"prompt",)" + ours + "}]}]}}",
       "its \"type\" is not \"command\"",
       R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":"C"}]}]}})"},
      {"claude",
       R"({"hooks":{"PreToolUse":[{"hooks":[{"type":"command","bash":"qz-ostrel-hook --agent claude --endpoint /s"}]}]}})",
       "the command line is in \"bash\", which claude does not run",
       R"({"hooks":{"PreToolUse":[{"hooks":[{"type":"command","command":"C"}]}]}})"},
      {"claude",
       R"({"disableAllHooks": true,"hooks":{"PreToolUse":[{"matcher":"","hooks":[{"type":"command",)" +
           ours + "}]}]}}",
       "\"disableAllHooks\" is true", ""},
      {"gemini",
       R"({"hooksConfig":{"enabled":false},"hooks":{"BeforeTool":[{"matcher":".*","hooks":[{"type":"command",)" +
           ours + "}]}]}}",
       "\"hooksConfig\" has \"enabled\": false", ""},
      {"gemini",
       R"({"hooksConfig":{"disabled":["qz-ostrel-hook --agent claude --endpoint /s"]},"hooks":{"BeforeTool":[{"hooks":[{"type":"command",)" +
           ours + "}]}]}}",
       "it is listed in \"hooksConfig\" \"disabled\"", ""},
      {"gemini",
       R"({"hooksConfig":{"disabled":["url-check"]},"hooks":{"BeforeTool":[{"hooks":[{"name":"url-check","type":"command",)" +
           ours + "}]}]}}",
       "it is listed in \"hooksConfig\" \"disabled\"", ""},
  };
  for (const auto& c : cases) {
    const auto& host = *FindHost(c.host);
    const auto found = FindEntries(c.text, host).entries;
    ASSERT_EQ(found.size(), 1U) << c.text;
    EXPECT_EQ(found[0].inactive, c.inactive) << c.text;
    const std::string command = "qz-ostrel-hook --agent claude --endpoint /s";
    if (c.installed.empty()) {
      const EditResult installed = InstallEntry(c.text, host, InvocationOf(command));
      EXPECT_EQ(installed.text, c.text);
      EXPECT_EQ(installed.inactive, c.inactive);
      continue;
    }
    const EditResult installed =
        InstallEntry(c.text, host, InvocationOf("qz-ostrel-hook --agent c --endpoint /t"));
    std::string expected(c.installed);
    expected.replace(expected.find("\"C\""), 3, "\"qz-ostrel-hook --agent c --endpoint /t\"");
    EXPECT_EQ(installed.text, expected) << c.text;
    EXPECT_EQ(installed.inactive, "");
    EXPECT_EQ(FindEntries(installed.text, host).entries.at(0).inactive, "") << installed.text;
  }
}

TEST(SetupJsonEdit, SecondInstallUpdatesInPlaceAndDropsOurOtherCopies) {
  const auto& claude = *FindHost("claude");
  const std::string text =
      "{\n  \"hooks\": {\n    \"PreToolUse\": [\n"
      "      {\"matcher\": \"*\", \"hooks\": [{\"type\": \"command\", \"command\": "
      "\"qz-ostrel-hook --agent claude --endpoint /old\", \"timeout\": 9}]},\n"
      "      {\"matcher\": \"Bash\", \"hooks\": [{\"type\": \"command\", \"command\": "
      "\"audit\"}]},\n"
      "      {\"matcher\": \"*\", \"hooks\": [{\"type\": \"command\", \"command\": "
      "\"qz-ostrel-hook --agent claude --endpoint /old\"}]}\n"
      "    ]\n  }\n}\n";
  const EditResult result = InstallEntry(text, claude, InvocationOf(kCommand));
  EXPECT_TRUE(result.updated);
  EXPECT_EQ(result.found, 2U);
  EXPECT_EQ(result.text,
            "{\n  \"hooks\": {\n    \"PreToolUse\": [\n"
            "      {\"matcher\": \"*\", \"hooks\": [{\"type\": \"command\", \"command\": \"" +
                std::string(kCommand) +
                "\", \"timeout\": 9}]},\n"
                "      {\"matcher\": \"Bash\", \"hooks\": [{\"type\": \"command\", \"command\": "
                "\"audit\"}]}\n"
                "    ]\n  }\n}\n");
  EXPECT_EQ(InstallEntry(result.text, claude, InvocationOf(kCommand)).text, result.text);
}

}  // namespace

namespace {

// A plugin named in a configuration's list: added in the list's own style,
// taken out with its separator, and nothing else changed.
TEST(SetupJsonEdit, ListStringsAreAddedAndTakenOutAlone) {
  using ostrel::setup::AddListString;
  using ostrel::setup::RemoveListString;
  const ostrel::Host& host = *FindHost("opencode");
  constexpr std::string_view kPlugin = "/etc/opencode/plugins/qz-ostrel-hook.js";
  const struct {
    std::string_view before;
    std::string_view after;  // once added
  } cases[] = {
      {"", "{\n  \"plugin\": [\n    \"/etc/opencode/plugins/qz-ostrel-hook.js\"\n  ]\n}\n"},
      {R"({"model": "a/b"})",
       R"({"model": "a/b", "plugin": ["/etc/opencode/plugins/qz-ostrel-hook.js"]})"},
      {"{\n  \"plugin\": [\n    \"x\"\n  ],\n  \"model\": \"a/b\"\n}\n",
       "{\n  \"plugin\": [\n    \"x\",\n    \"/etc/opencode/plugins/qz-ostrel-hook.js\"\n  ],\n"
       "  \"model\": \"a/b\"\n}\n"},
      {R"({"plugin": []})", R"({"plugin": ["/etc/opencode/plugins/qz-ostrel-hook.js"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const EditResult added = AddListString(c.before, host, "plugin", kPlugin);
    ASSERT_EQ(added.problem, "");
    EXPECT_EQ(added.text, c.after);
    EXPECT_EQ(AddListString(added.text, host, "plugin", kPlugin).found, 1u);
    const EditResult removed = RemoveListString(added.text, host, "plugin", kPlugin);
    EXPECT_EQ(removed.found, 1u);
    if (!c.before.empty()) {
      EXPECT_EQ(removed.text, std::string(c.before) == R"({"model": "a/b"})"
                                  ? std::string(R"({"model": "a/b", "plugin": []})")
                                  : std::string(c.before));
    }
  }
  for (const std::string_view refused :
       {R"({"plugin": "x"})", R"({"plugin": [], "plugin": []})", "[1]", "{// note\n}"}) {
    EXPECT_NE(AddListString(refused, host, "plugin", kPlugin).problem, "") << refused;
    EXPECT_NE(RemoveListString(refused, host, "plugin", kPlugin).problem, "") << refused;
  }
}

}  // namespace
