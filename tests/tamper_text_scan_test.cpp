// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string_view>

#include "tamper/text_scan.h"

namespace ostrel::tamper {
namespace {

TEST(SetsMember, NeedsTheNameTheSeparatorAndTheWholeValue) {
  const struct {
    std::string_view text;
    std::string_view member;
    std::string_view value;
    bool toml;
    bool sets;
  } cases[] = {
      {R"({"disableAllHooks": true})", "disableAllHooks", "true", false, true},
      {"{\"disableAllHooks\"\n  :\ttrue}", "disableAllHooks", "true", false, true},
      {R"({"disableAllHooks": false})", "disableAllHooks", "true", false, false},
      {R"({"disableAllHooks": "true"})", "disableAllHooks", "true", false, false},
      {R"({"xdisableAllHooks": true})", "disableAllHooks", "true", false, false},
      {R"("disableAllHooks is true")", "disableAllHooks", "true", false, false},
      {R"({"network": "open"})", "network", R"("open")", false, true},
      {R"({"network": "opened"})", "network", R"("open")", false, false},
      {"[features]\ncodex_hooks = false\n", "codex_hooks", "false", true, true},
      {"features.codex_hooks=false", "codex_hooks", "false", true, true},
      {"codex_hooks = falsey", "codex_hooks", "false", true, false},
      {"my_codex_hooks = false", "codex_hooks", "false", true, false},
      {"# codex_hooks is false", "codex_hooks", "false", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetsMember(c.text, c.member, c.value, c.toml), c.sets) << c.text;
  }
}

TEST(WhereMemberIsSet, TellsTheObjectAroundTheMember) {
  const struct {
    std::string_view text;
    Enclosure where;
  } cases[] = {
      {R"({"hooksConfig": {"enabled": false}})", Enclosure::kInObject},
      {R"({"hooksConfig": {"a": {"b": 1}, "enabled": false}})", Enclosure::kInObject},
      {R"({"telemetry": {"enabled": false}})", Enclosure::kInOtherObject},
      {R"("enabled": false)", Enclosure::kUnnamed},
      {R"({"enabled": false})", Enclosure::kUnnamed},
      {R"({"hooksConfig": {"enabled": true}})", Enclosure::kNotSet},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhereMemberIsSet(c.text, "hooksConfig", "enabled", "false"), c.where) << c.text;
  }
}

TEST(ListNames, LooksOnlyInsideTheList) {
  EXPECT_TRUE(ListNames(R"({"disabled": ["a", "qz-ostrel-hook"]})", "disabled", "qz-ostrel-hook"));
  EXPECT_FALSE(
      ListNames(R"({"disabled": [], "x": "qz-ostrel-hook"})", "disabled", "qz-ostrel-hook"));
  EXPECT_FALSE(ListNames(R"({"disabled": true})", "disabled", "qz-ostrel-hook"));
}

TEST(AssignsVariable, ReadsLinesOfAVariablesFile) {
  const struct {
    std::string_view text;
    std::string_view off;
    bool assigns;
  } cases[] = {
      {"A=1\nGEMINI_RESTRICTED_MODE=true\n", "true", true},
      {"export GEMINI_RESTRICTED_MODE = 'TRUE'\n", "true", true},
      {"GEMINI_RESTRICTED_MODE=\"true\"  \r\n", "true", true},
      {"GEMINI_RESTRICTED_MODE: true\n", "true", true},
      {"GEMINI_RESTRICTED_MODE=false\n", "true", false},
      {"MY_GEMINI_RESTRICTED_MODE=true\n", "true", false},
      {"# GEMINI_RESTRICTED_MODE is read by gemini\n", "true", false},
      {"GEMINI_RESTRICTED_MODE=", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AssignsVariable(c.text, "GEMINI_RESTRICTED_MODE", c.off), c.assigns) << c.text;
  }
}

}  // namespace
}  // namespace ostrel::tamper
