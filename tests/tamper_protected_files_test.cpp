// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string_view>

#include "tamper/protected_files.h"

namespace ostrel::tamper {
namespace {

TEST(IsProtectedPath, KnowsTheFilesByTheEndOfTheirPaths) {
  const struct {
    std::string_view path;
    bool protected_file;
  } cases[] = {
      {"/home/u/.claude/settings.json", true},
      {"~/.claude/settings.json", true},
      {".claude/settings.json", true},
      {"./.claude/./settings.json", true},
      {"/Users/U/.Claude/Settings.JSON", true},  // macOS ignores letter case
      {"C:\\Users\\u\\.gemini\\settings.json", true},
      {"/home/u/.claude//settings.json", true},
      {"/home/u/.claude/x/../settings.json", true},
      {"/home/u/.claude/../settings.json", false},
      {"/../.claude/settings.json", true},
      {"/repo/.env", true},
      {"/home/u/.codex/config.toml", true},
      {"/etc/codex/requirements.toml", true},
      {"/x/any/plugins/qz-ostrel-hook.js", true},
      {"/x/.opencode/plugin/qz-ostrel-hook.js", true},
      {"/home/u/.cline/hooks/PreToolUse", true},
      {"/home/u/.config/opencode/plugins/qz-ostrel-hook.js", true},
      {"/repo/settings.json", false},
      {"/repo/my.claude/settings.json", false},
      {"/repo/.claude/settings.json.example", false},
      {"/repo/.env.local", false},
      {"/repo/adapters/qz-ostrel-hook.js", false},  // this project's own template
      {"/repo/docs/.gemini.md", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsProtectedPath(c.path), c.protected_file) << c.path;
  }
}

TEST(TurnsProtectionOff, JudgesTheChangeByWhatTheFileIsToTheProtection) {
  const struct {
    std::string_view name;
    FileChange change;
    bool turns_off;
  } cases[] = {
      {"a registration removed", {.path = "~/.codex/hooks.json", .removed = true}, true},
      {"a registration copied over",
       {.path = "~/.codex/hooks.json", .new_text_known = false},
       true},
      {"our entry edited out",
       {.path = "~/.codex/hooks.json", .new_text = "[]", .old_text = "[\"qz-ostrel-hook\"]"},
       true},
      {"our entry kept",
       {.path = "~/.codex/hooks.json",
        .new_text = "qz-ostrel-hook -x",
        .old_text = "qz-ostrel-hook"},
       false},
      {"a whole registration file written without our entry",
       {.path = "~/.claude/settings.json", .new_text = "{}", .whole = true},
       false},
      {"a settings file whose switch needs no entry removed",
       {.path = "~/.codex/config.toml", .removed = true},
       false},
      {"trusted folders emptied",
       {.path = "~/.gemini/trustedFolders.json", .new_text = "{}"},
       false},
      {"a variables file removed", {.path = ".env", .removed = true}, false},
      {"a variables file copied over",
       {.path = ".env", .new_text_known = false, .whole = true, .copied = true},
       false},
      {"a command's unknown output written as a variables file",
       {.path = ".env", .new_text_known = false, .whole = true},
       true},
      {"Gemini's variable at a value that does not bypass",
       {.path = "~/.gemini/.env", .new_text = "GEMINI_CLI_TRUST_WORKSPACE=true"},
       false},
      {"Qwen's variable in a project's file",
       {.path = ".env", .new_text = "QWEN_CODE_SIMPLE=1"},
       true},
      {"the plugin written with our own text",
       {.path = "plugins/qz-ostrel-hook.js", .new_text = "qz-ostrel-hook", .whole = true},
       true},
      {"Claude Code's drop-in edited",
       {.path = "/etc/claude-code/managed-settings.d/qz-ostrel-hook.json", .new_text = "{}"},
       true},
      {"Cline's script written whole with our entry",
       {.path = ".clinerules/hooks/PreToolUse",
        .new_text = "#!/bin/sh\nexec qz-ostrel-hook --agent cline\n",
        .whole = true},
       false},
      {"a switch in a file that is not protected",
       {.path = "/repo/settings.json", .new_text = "{\"disableAllHooks\": true}"},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TurnsProtectionOff(c.change), c.turns_off) << c.name;
  }
}

TEST(ProtectedFileNames, GivesEachLastNameOnce) {
  const std::vector<std::string_view>& names = ProtectedFileNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "settings.json"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".env"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "qz-ostrel-hook.js"), 1);
}

}  // namespace
}  // namespace ostrel::tamper
