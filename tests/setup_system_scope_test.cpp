// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/host.h"
#include "setup/registration/places.h"
#include "setup/registration/system_scope.h"

namespace {

namespace fs = std::filesystem;
using ostrel::FindHost;
using ostrel::setup::FindSystemFile;
using ostrel::setup::ReadPlaces;
using ostrel::setup::SystemHost;
using ostrel::setup::SystemScopeProblem;

TEST(SystemScope, OnlyRootOrATreeOfOnesOwn) {
  EXPECT_EQ(SystemScopeProblem(true, false), "");
  EXPECT_EQ(SystemScopeProblem(true, true), "");
  EXPECT_EQ(SystemScopeProblem(false, true), "");
  EXPECT_NE(SystemScopeProblem(false, false), "");
}

TEST(SystemScope, FilesUnderTheRootAndTheHostsVariable) {
  unsetenv("QWEN_CODE_SYSTEM_SETTINGS_PATH");
  const ostrel::Host& qwen = *FindHost("qwen");
  const fs::path default_file = *FindSystemFile(qwen, ReadPlaces()).path;
  EXPECT_TRUE(default_file.is_absolute());
  EXPECT_EQ(default_file.filename(), "settings.json");
  EXPECT_EQ(*FindSystemFile(qwen, ReadPlaces({}, "/image")).path,
            "/image" / default_file.relative_path());

  setenv("QWEN_CODE_SYSTEM_SETTINGS_PATH", "/srv/qwen.json", 1);
  EXPECT_EQ(*FindSystemFile(qwen, ReadPlaces({}, "/image")).path, "/image/srv/qwen.json");
  unsetenv("QWEN_CODE_SYSTEM_SETTINGS_PATH");

  EXPECT_FALSE(FindSystemFile(*FindHost("copilot"), ReadPlaces()).path);
  EXPECT_EQ(FindSystemFile(*FindHost("pi"), ReadPlaces()).problem,
            "pi has no system-wide settings (hosts with them: claude, gemini, qwen, codex, droid, "
            "opencode, kilo)");
}

// Droid's user file holds the events at its top level, its system file under
// "hooks"; Claude Code's system file is a drop-in of our own.
TEST(SystemScope, SystemRulesDifferWhereTheHostsDo) {
  EXPECT_FALSE(FindHost("droid")->setup.events_under_hooks);
  EXPECT_TRUE(SystemHost(*FindHost("droid")).setup.events_under_hooks);
  EXPECT_TRUE(SystemHost(*FindHost("claude")).setup.drop_in);
  EXPECT_FALSE(SystemHost(*FindHost("gemini")).setup.drop_in);
}

}  // namespace
