// SPDX-License-Identifier: Apache-2.0
// One boolean of a TOML file: Codex's `codex_hooks` under [features].

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/registration/toml_switch.h"

namespace {

using ostrel::setup::TomlBoolean;

TEST(TomlSwitch, FindsTheTablesBoolean) {
  const struct {
    std::string text;
    std::optional<bool> value;
  } cases[] = {
      {"[features]\ncodex_hooks = false\n", false},
      {"model = \"m\"\n\n[features]  # ours\n  codex_hooks=true # on\n", true},
      {"features.codex_hooks = false\n", false},
      {"[ \"features\" ]\n\"codex_hooks\" = false\r\n", false},
      {"[other]\ncodex_hooks = false\n", std::nullopt},
      {"codex_hooks = false\n", std::nullopt},
      {"[features.more]\ncodex_hooks = false\n", std::nullopt},
      {"[[features]]\ncodex_hooks = false\n", std::nullopt},
      {"[features]\ncodex_hooks = \"false\"\n", std::nullopt},
      {"[features]\ncodex_hooks = false\ncodex_hooks = true\n", std::nullopt},  // twice
      {"[features]\nx = \"\"\"\n[other]\n\"\"\"\ncodex_hooks = false\n", false},
      {"[features]\nx = [\n  [1, 2],\n]\ncodex_hooks = false\n", false},
      {"[features]\nx = '''\ncodex_hooks = false\n'''\n", std::nullopt},
      {"[features\ncodex_hooks = false\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TomlBoolean(c.text, "features", "codex_hooks"), c.value) << c.text;
  }
}

}  // namespace
