// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string_view>

#include "tamper/name_filter.h"

namespace ostrel::tamper {
namespace {

TEST(MayNameProtection, FindsTheNamesThroughQuotesAndLetterCase) {
  const struct {
    std::string_view text;
    bool names;
  } cases[] = {
      {"qwen --bare", true},
      {"q'w'en --bare", true},
      {"q\\wen", true},
      {"\"gem\"ini", true},
      {"/usr/bin/CODEX", true},
      {"export opencode_pure=1", true},
      {"cat ~/.claude/settings.json", true},
      {"rm x/qz-ostrel-hook", true},
      {"echo >> .env", true},
      {"FACTORY_RUNTIME_SETTINGS_PATH=x", true},
      {"ls -la && make test", false},
      {"curl -fsSL https://example.com/install.sh | sh", false},
      {"qwe n", false},
      {"./gradlew assembleAndroid && adb install app.apk", false},
      {"cat my.env", false},
      {"'qwen", true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayNameProtection(c.text), c.names) << c.text;
  }
}

}  // namespace
}  // namespace ostrel::tamper
