// SPDX-License-Identifier: Apache-2.0
// The file tools' members read by their meaning; the routes per host are in
// tamper_test.cpp.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "tamper/file_tools.h"
#include "tool_call/tool_call.h"

namespace ostrel::tamper {
namespace {

ToolCall Call(std::string_view tool, const nlohmann::json& input) {
  return ParseToolCall(nlohmann::json{{"tool_name", tool}, {"tool_input", input}}.dump());
}

TEST(IsFileTool, KnowsTheToolsByNameInAnyLetterCase) {
  EXPECT_TRUE(IsFileTool("MultiEdit"));
  EXPECT_TRUE(IsFileTool("write_file"));
  EXPECT_TRUE(IsFileTool("APPLYPATCH"));
  EXPECT_FALSE(IsFileTool("Read"));
  EXPECT_FALSE(IsFileTool("Bash"));
}

TEST(FileToolTurnsProtectionOff, ReadsEveryEditOfACall) {
  const nlohmann::json edits = {
      {{"old_string", "\"theme\": \"a\""}, {"new_string", "\"theme\": \"b\""}},
      {{"old_string", "\"qz-ostrel-hook --agent claude\""}, {"new_string", "\"true\""}}};
  EXPECT_TRUE(FileToolTurnsProtectionOff(
      Call("MultiEdit", {{"file_path", ".claude/settings.json"}, {"edits", edits}})));
  EXPECT_FALSE(FileToolTurnsProtectionOff(
      Call("MultiEdit", {{"file_path", "notes/settings.json"}, {"edits", edits}})));
}

TEST(FileToolTurnsProtectionOff, ReadsAPatchWithTheToolsPath) {
  const std::string_view diff =
      "------- SEARCH\n\"hooksDisabled\": false\n=======\n\"hooksDisabled\": true\n"
      "+++++++ REPLACE\n";
  EXPECT_TRUE(FileToolTurnsProtectionOff(
      Call("edit", {{"path", ".factory/settings.json"}, {"diff", diff}})));
}

TEST(FileToolTurnsProtectionOff, LeavesOtherToolsAlone) {
  EXPECT_FALSE(FileToolTurnsProtectionOff(Call(
      "Read", {{"file_path", ".claude/settings.json"}, {"content", "\"disableAllHooks\": true"}})));
  EXPECT_FALSE(
      FileToolTurnsProtectionOff(Call("Write", {{"content", "\"disableAllHooks\": true"}})));
}

}  // namespace
}  // namespace ostrel::tamper
