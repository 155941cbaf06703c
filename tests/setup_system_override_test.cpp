// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "setup/registration/system_override.h"

namespace {

using ostrel::FindHost;
using ostrel::setup::SystemHookOverride;

constexpr std::string_view kCommand = "/usr/bin/qz-ostrel-hook --agent gemini --endpoint /s";

TEST(SystemHookOverride, UserSwitchesAgainstTheSystemFile) {
  const struct {
    std::string_view host;
    std::string_view system;
    std::string_view user;
    std::string_view reason;  // "" when the system hook runs
  } cases[] = {
      {"gemini", "{}", "{}", ""},
      {"gemini", "{}", R"({"hooksConfig": {"enabled": false}})",
       R"("hooksConfig"."enabled" is false, which turns hooks off (unless the system file sets "hooksConfig"."enabled": true))"},
      {"gemini", R"({"hooksConfig": {"enabled": true}})", R"({"hooksConfig": {"enabled": false}})",
       ""},
      {"gemini", "{}", R"({"hooksConfig": {"enabled": "false"}})", ""},
      {"gemini", R"({"hooksConfig": {"enabled": true}})",
       R"({"hooksConfig": {"disabled": ["/usr/bin/qz-ostrel-hook --agent gemini --endpoint /s"]}})",
       R"("hooksConfig"."disabled" names the hook's command line, which turns it off whatever the system file says)"},
      {"gemini", "{}", R"({"hooksConfig": {"disabled": ["another"]}})", ""},
      {"gemini", "{}", "// a comment\n{\"hooksConfig\": {\"enabled\": false}}", "\"hooksConfig\"."},
      {"qwen", "{}", R"({"disableAllHooks": true})",
       R"("disableAllHooks" is true, which turns hooks off (unless the system file sets "disableAllHooks": false))"},
      {"qwen", R"({"disableAllHooks": false})", R"({"disableAllHooks": true})", ""},
      {"qwen", "not json", R"({"disableAllHooks": true})", "\"disableAllHooks\" is true"},
      {"qwen", "{}", "not json", ""},
      {"droid", "{}", R"({"hooks": {"hooksDisabled": true}})",
       R"("hooks"."hooksDisabled" is true, which turns hooks off (unless the system file sets "hooks"."hooksDisabled": false))"},
      {"droid", R"({"hooks": {"hooksDisabled": false}})", R"({"hooks": {"hooksDisabled": true}})",
       ""},
      {"droid", R"({"allowManagedHooksOnly": true})", R"({"hooks": {"hooksDisabled": true}})", ""},
      {"claude", "{}", R"({"disableAllHooks": true})", ""},
      {"codex", "{}", "{}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + std::string(c.user));
    const std::string reason = SystemHookOverride(*FindHost(c.host), c.system, c.user, kCommand);
    if (c.reason.empty()) {
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
    }
  }
}

}  // namespace
