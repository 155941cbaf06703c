// SPDX-License-Identifier: Apache-2.0
// The locks of the hosts' system layers: written into an empty file and
// into an administrator's, taken out again to the byte, left alone where
// they were the administrator's, refused where the file cannot be edited
// soundly, and seen in place or not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "setup/registration/install_record.h"
#include "setup/registration/system_lock.h"

namespace {

using ostrel::FindHost;
using ostrel::Host;
using ostrel::SystemLock;
using ostrel::setup::AddedContainers;
using ostrel::setup::AddLock;
using ostrel::setup::LockEdit;
using ostrel::setup::LockHeld;
using ostrel::setup::LockName;
using ostrel::setup::LocksOf;
using ostrel::setup::MadeLock;
using ostrel::setup::MemberPath;
using ostrel::setup::TakeOutLock;

// What install makes of a text with every lock of the host, and what it
// recorded for each.
struct Locked {
  std::string text;
  std::vector<MadeLock> made;
  std::vector<MemberPath> containers;
  std::string problem;
};

Locked LockAll(const Host& host, const std::string& before) {
  Locked locked{.text = before, .made = {}, .containers = {}, .problem = {}};
  for (const SystemLock& lock : LocksOf(host)) {
    const LockEdit edit = AddLock(host, lock, locked.text);
    if (!edit.problem.empty()) {
      locked.problem = LockName(lock) + ": " + edit.problem;
      return locked;
    }
    locked.text = edit.text;
    locked.made.push_back(edit.changed ? edit.made : MadeLock{});
    locked.containers.insert(locked.containers.end(), edit.containers.begin(),
                             edit.containers.end());
  }
  const std::vector<MemberPath> added =
      AddedContainers(before, locked.text, {.comments = host.setup.comments});
  locked.containers.insert(locked.containers.end(), added.begin(), added.end());
  return locked;
}

std::string TakeOutAll(const Host& host, const Locked& locked) {
  std::string text = locked.text;
  for (std::size_t i = 0; i < LocksOf(host).size(); ++i) {
    if (locked.made[i].setting.empty()) continue;  // install wrote nothing for it
    const LockEdit edit =
        TakeOutLock(host, LocksOf(host)[i], text, locked.made[i], locked.containers);
    EXPECT_EQ(edit.problem, "") << LockName(LocksOf(host)[i]);
    text = edit.text;
  }
  return text;
}

// Every lock written, whole, in what each host reads; remove gives the bytes
// back, the administrator's comments, members and list items included.
TEST(SystemLock, WritesEachLockAndTakesOutOnlyWhatItWrote) {
  // A JSON file install made is left an empty object, which goes with the
  // registration.
  const struct {
    std::string host;
    std::string before;
    std::string after;
    std::string restored = before;
  } cases[] = {
      {"gemini", "",
       "{\n  \"hooksConfig\": {\n    \"enabled\": true\n  },\n  \"security\": {\n    "
       "\"folderTrust\": {\n      \"enabled\": false\n    }\n  },\n  \"advanced\": {\n    "
       "\"excludedEnvVars\": [\n      \"GEMINI_CLI_TRUST_WORKSPACE\",\n      "
       "\"GEMINI_RESTRICTED_MODE\"\n    ]\n  }\n}\n",
       "{}\n"},
      {"gemini",
       "{\n  // the site's own\n  \"advanced\": {\n    \"excludedEnvVars\": [\"DEBUG\", "
       "\"GEMINI_RESTRICTED_MODE\"]\n  },\n  \"security\": {\"folderTrust\": {\"enabled\": "
       "true}},\n  \"hooksConfig\": {\"enabled\": true}\n}\n",
       "{\n  // the site's own\n  \"advanced\": {\n    \"excludedEnvVars\": [\"DEBUG\", "
       "\"GEMINI_RESTRICTED_MODE\", \"GEMINI_CLI_TRUST_WORKSPACE\"]\n  },\n  \"security\": "
       "{\"folderTrust\": {\"enabled\": false}},\n  \"hooksConfig\": {\"enabled\": true}\n}\n"},
      {"qwen", "{\"model\": \"m\"}\n", "{\"model\": \"m\", \"disableAllHooks\": false}\n"},
      {"qwen", "{\"disableAllHooks\": true}", "{\"disableAllHooks\": false}"},
      {"droid", "{\"hooks\": {\"PreToolUse\": []}}",
       "{\"hooks\": {\"PreToolUse\": [], \"hooksDisabled\": false}}"},
      {"codex", "", "[features]\ncodex_hooks = true\n"},
      {"codex", "# the site's\n[features]\ncodex_hooks = false\n",
       "# the site's\n[features]\ncodex_hooks = true\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ": " + c.before);
    const Host& host = *FindHost(c.host);
    const Locked locked = LockAll(host, c.before);
    ASSERT_EQ(locked.problem, "");
    EXPECT_EQ(locked.text, c.after);
    for (const SystemLock& lock : LocksOf(host)) {
      EXPECT_TRUE(LockHeld(host, lock, locked.text)) << LockName(lock);
    }
    EXPECT_EQ(TakeOutAll(host, locked), c.restored);
  }
}

// A lock the file already held is the administrator's: install changes
// nothing and records nothing, and remove leaves it; so is a setting
// changed since install.
TEST(SystemLock, LeavesTheAdministratorsSettings) {
  const Host& gemini = *FindHost("gemini");
  const std::string theirs =
      R"({"hooksConfig": {"enabled": true}, "security": {"folderTrust": {"enabled": false}}, )"
      R"("advanced": {"excludedEnvVars": ["GEMINI_RESTRICTED_MODE", "GEMINI_CLI_TRUST_WORKSPACE"]}})";
  for (const SystemLock& lock : LocksOf(gemini)) {
    const LockEdit edit = AddLock(gemini, lock, theirs);
    EXPECT_FALSE(edit.changed) << LockName(lock);
    EXPECT_EQ(edit.text, theirs);
  }
  const Host& qwen = *FindHost("qwen");
  const SystemLock& off = LocksOf(qwen).front();
  const LockEdit added = AddLock(qwen, off, "{}");
  ASSERT_TRUE(added.changed);
  const LockEdit changed_since =
      TakeOutLock(qwen, off, R"({"disableAllHooks": true})", added.made, {});
  EXPECT_FALSE(changed_since.changed);
  EXPECT_EQ(changed_since.text, R"({"disableAllHooks": true})");
}

TEST(SystemLock, RefusesAFileItCannotEditSoundly) {
  const struct {
    std::string host;
    std::string text;
    std::string problem;
  } cases[] = {
      {"gemini", R"({"security": 5})", "\"security\" is not an object"},
      {"gemini", R"({"advanced": {"excludedEnvVars": "DEBUG"}})",
       "\"excludedEnvVars\" is not a list"},
      {"gemini", R"({"hooksConfig": {}, "hooksConfig": {}})", "twice"},
      {"droid", "// a comment\n{}", "comment"},
      {"qwen", "[]", "not a JSON object"},
      {"codex", "features = { other = true }\n", "inline table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ": " + c.text);
    const Locked locked = LockAll(*FindHost(c.host), c.text);
    EXPECT_NE(locked.problem.find(c.problem), std::string::npos) << locked.problem;
  }
}

TEST(SystemLock, IsHeldOnlyWhenTheSettingHasTheLocksValue) {
  const struct {
    std::string host;
    std::string lock;
    std::string text;
    bool held;
  } cases[] = {
      {"gemini", "advanced.excludedEnvVars",
       R"({"advanced": {"excludedEnvVars": ["X", "GEMINI_RESTRICTED_MODE", "GEMINI_CLI_TRUST_WORKSPACE"]}})",
       true},
      {"gemini", "advanced.excludedEnvVars",
       R"({"advanced": {"excludedEnvVars": ["GEMINI_RESTRICTED_MODE"]}})", false},
      {"gemini", "security.folderTrust.enabled",
       R"({"security": {"folderTrust": {"enabled": "false"}}})", false},
      {"gemini", "hooksConfig.enabled", "// ours\n{\"hooksConfig\": {\"enabled\": true}}", true},
      {"qwen", "disableAllHooks", "not json", false},
      {"droid", "hooks.hooksDisabled", R"({"hooks": {"hooksDisabled": false}})", true},
      {"codex", "features.codex_hooks", "[features]\ncodex_hooks = true\n", true},
      {"codex", "features.codex_hooks", "[features]\ncodex_hooks = false\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + ": " + c.text);
    const Host& host = *FindHost(c.host);
    bool found = false;
    for (const SystemLock& lock : LocksOf(host)) {
      if (LockName(lock) != c.lock) continue;
      found = true;
      EXPECT_EQ(LockHeld(host, lock, c.text), c.held);
    }
    EXPECT_TRUE(found) << c.lock;
  }
}

}  // namespace
