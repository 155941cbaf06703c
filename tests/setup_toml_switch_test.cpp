// SPDX-License-Identifier: Apache-2.0
// One boolean of a TOML file: Codex's `codex_hooks` under [features], read,
// set and taken out again.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/registration/toml_switch.h"

namespace {

using ostrel::setup::SetTomlBoolean;
using ostrel::setup::TomlBoolean;
using ostrel::setup::TomlEdit;
using ostrel::setup::UnsetTomlBoolean;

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

// Setting the key writes what the host reads, and taking it out again gives
// the text its bytes back.
TEST(TomlSwitch, SetsTheBooleanAndTakesItOutAgain) {
  // A text without its last line break gets one, which stays.
  const struct {
    std::string before;
    std::string after;
    std::string restored = before;
  } cases[] = {
      {"", "[features]\ncodex_hooks = true\n"},
      {"model = \"m\"\n", "model = \"m\"\n\n[features]\ncodex_hooks = true\n"},
      {"model = \"m\"", "model = \"m\"\n\n[features]\ncodex_hooks = true\n", "model = \"m\"\n"},
      {"# the site's\n[features]\nother = 1\n",
       "# the site's\n[features]\ncodex_hooks = true\nother = 1\n"},
      {"[features] # ours", "[features] # ours\ncodex_hooks = true\n", "[features] # ours\n"},
      {"[features]\ncodex_hooks = false # off\n", "[features]\ncodex_hooks = true # off\n"},
      {"features.codex_hooks = false\n", "features.codex_hooks = true\n"},
      {"a = 1\r\n[other]\r\nb = 2\r\n",
       "a = 1\r\n[other]\r\nb = 2\r\n\r\n[features]\r\ncodex_hooks = true\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const TomlEdit set = SetTomlBoolean(c.before, "features", "codex_hooks", true);
    ASSERT_EQ(set.problem, "");
    EXPECT_TRUE(set.changed);
    EXPECT_EQ(set.text, c.after);
    EXPECT_EQ(TomlBoolean(set.text, "features", "codex_hooks"), true);
    const TomlEdit unset =
        UnsetTomlBoolean(set.text, "features", "codex_hooks", true, set.was, set.made_table);
    ASSERT_EQ(unset.problem, "");
    EXPECT_EQ(unset.text, c.restored);
  }
}

TEST(TomlSwitch, LeavesWhatItCannotEditSoundly) {
  const struct {
    std::string text;
    std::string problem;
  } cases[] = {
      {"[features]\ncodex_hooks = \"yes\"\n", "is not a boolean"},
      {"[features]\ncodex_hooks = true\ncodex_hooks = false\n", "twice"},
      {"[features]\n[features]\n", "the table [features] twice"},
      {"features.other = 1\n", "dotted keys or an inline table"},
      {"features = { other = 1 }\n", "dotted keys or an inline table"},
      {"this is not toml\n", "not TOML"},
      {"x = \"\"\"\nopen\n", "not TOML"},
      {"x = [\n  1,\n", "not TOML"},
  };
  for (const auto& c : cases) {
    const TomlEdit set = SetTomlBoolean(c.text, "features", "codex_hooks", true);
    EXPECT_NE(set.problem.find(c.problem), std::string::npos) << c.text << ": " << set.problem;
  }
  const TomlEdit same =
      SetTomlBoolean("[features]\ncodex_hooks = true\n", "features", "codex_hooks", true);
  EXPECT_FALSE(same.changed);
  // A key set otherwise since is the administrator's: it stays.
  const TomlEdit theirs = UnsetTomlBoolean("[features]\ncodex_hooks = false\n", "features",
                                           "codex_hooks", true, std::nullopt, true);
  EXPECT_FALSE(theirs.changed);
  EXPECT_EQ(theirs.text, "[features]\ncodex_hooks = false\n");
}

}  // namespace
