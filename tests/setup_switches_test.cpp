// SPDX-License-Identifier: Apache-2.0
// The switches status finds in a user's and a project's files and in the
// environment, and the system locks that hold against them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/switches.h"
#include "setup/status/switches.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::FindHost;
using ostrel::FindHostSwitches;
using ostrel::LockHolds;
using ostrel::SystemLock;
using ostrel::setup::FindSwitches;
using ostrel::setup::FoundSwitch;
using ostrel::setup::Places;
using ostrel::setup::Scope;
using ostrel::setup::SwitchReason;

// A home at <dir>/home with a project two folders down in it; "~" and "@" in
// a fixture's paths and texts stand for the home and the project, and in the
// switches expected "@" stands for the project under "~" as status writes it.
struct Fixture {
  Fixture() { fs::create_directories(project()); }
  // Links resolved, as status resolves the project folder (macOS's /tmp is
  // one).
  fs::path home() const { return fs::canonical(dir.path()) / "home"; }
  fs::path project() const { return home() / "work" / "project"; }
  std::string Expand(std::string text) const {
    for (const auto& [mark, folder] : {std::pair{'@', project()}, std::pair{'~', home()}}) {
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, 1, folder.string());
        at += folder.string().size();
      }
    }
    return text;
  }
  void Write(const std::string& path, const std::string& text) const {
    const fs::path file = Expand(path);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << Expand(text);
  }
  Places PlacesFor(const std::map<std::string, std::string, std::less<>>& variables) const {
    Places places;
    places.home = home().string();
    places.project_dir = project();
    places.variables = variables;
    return places;
  }
  ostrel::testing::TempDir dir;
};

std::vector<std::string> Texts(const std::vector<FoundSwitch>& found) {
  std::vector<std::string> texts;
  for (const FoundSwitch& one : found) texts.push_back(one.text);
  return texts;
}

struct Case {
  std::string name;
  std::string host;
  std::vector<std::pair<std::string, std::string>> files;  // path, text
  std::map<std::string, std::string, std::less<>> variables;
  std::vector<std::string> found;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Fixture fixture;
  for (const auto& [path, text] : c.files) fixture.Write(path, text);
  std::vector<std::string> expected;
  for (std::string text : c.found) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      text.replace(at, 1, "~/work/project");
    }
    expected.push_back(text);
  }
  EXPECT_EQ(Texts(FindSwitches(*FindHost(c.host), fixture.PlacesFor(c.variables))), expected);
}

TEST(Switches, GeminiVariablesAndTrustedFolders) {
  const Case cases[] = {
      {"environment",
       "gemini",
       {},
       {{"GEMINI_CLI_TRUST_WORKSPACE", "false"}, {"GEMINI_RESTRICTED_MODE", "true"}},
       {"GEMINI_CLI_TRUST_WORKSPACE=false in the environment",
        "GEMINI_RESTRICTED_MODE=true in the environment"}},
      {"the project's .env",
       "gemini",
       {{"@/.env", "GEMINI_CLI_TRUST_WORKSPACE=false\n"}},
       {},
       {"GEMINI_CLI_TRUST_WORKSPACE=false in @/.env"}},
      {"a .env above the project",
       "gemini",
       {{"~/work/.env", "GEMINI_RESTRICTED_MODE=true\n"}},
       {},
       {"GEMINI_RESTRICTED_MODE=true in ~/work/.env"}},
      {"the project's own Gemini folder first",
       "gemini",
       {{"@/.gemini/.env", "GEMINI_RESTRICTED_MODE=true\n"}, {"@/.env", "OTHER=1\n"}},
       {},
       {"GEMINI_RESTRICTED_MODE=true in @/.gemini/.env"}},
      {"the user's",
       "gemini",
       {{"~/.gemini/.env", "GEMINI_RESTRICTED_MODE=true\n"}},
       {},
       {"GEMINI_RESTRICTED_MODE=true in ~/.gemini/.env"}},
      {"only the first file found is read",
       "gemini",
       {{"@/.env", "OTHER=1\n"}, {"~/.gemini/.env", "GEMINI_RESTRICTED_MODE=true\n"}},
       {},
       {}},
      {"the environment wins",
       "gemini",
       {{"@/.env", "GEMINI_CLI_TRUST_WORKSPACE=false\n"}},
       {{"GEMINI_CLI_TRUST_WORKSPACE", "true"}},
       {}},
      {"values that do not turn it off",
       "gemini",
       {{"@/.env", "GEMINI_CLI_TRUST_WORKSPACE=true\nGEMINI_RESTRICTED_MODE=TRUE\n"}},
       {},
       {}},
      {"the project marked untrusted",
       "gemini",
       {{"~/.gemini/trustedFolders.json", "{\"~/work\": \"DO_NOT_TRUST\"}"}},
       {},
       {"~/work marked DO_NOT_TRUST in ~/.gemini/trustedFolders.json"}},
      {"the project trusted",
       "gemini",
       {{"~/.gemini/trustedFolders.json",
         "{\"~/work\": \"DO_NOT_TRUST\", \"@\": \"TRUST_FOLDER\"}"}},
       {},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Switches, QwenVariablesAndSandbox) {
  const std::string open_sandbox =
      R"({"tools": {"executionSandbox": {"filesystem": "workspace-write", "network": "open"}}})";
  const Case cases[] = {
      {"environment",
       "qwen",
       {},
       {{"QWEN_CODE_SAFE_MODE", "Yes"}},
       {"QWEN_CODE_SAFE_MODE=Yes in the environment"}},
      {"the project's .env",
       "qwen",
       {{"@/.env", "QWEN_CODE_SIMPLE=1\n"}},
       {},
       {"QWEN_CODE_SIMPLE=1 in @/.env"}},
      {"the user's and the project's both read",
       "qwen",
       {{"@/.env", "OTHER=1\n"}, {"~/.qwen/.env", "QWEN_CODE_SAFE_MODE=on\n"}},
       {},
       {"QWEN_CODE_SAFE_MODE=on in ~/.qwen/.env"}},
      {"the first file that sets it wins",
       "qwen",
       {{"@/.env", "QWEN_CODE_SIMPLE=0\n"}, {"~/.qwen/.env", "QWEN_CODE_SIMPLE=1\n"}},
       {},
       {}},
      {"settings' env block",
       "qwen",
       {{"~/.qwen/settings.json", R"({"env": {"QWEN_CODE_SIMPLE": "true"}})"}},
       {},
       {"QWEN_CODE_SIMPLE=true in \"env\" of ~/.qwen/settings.json"}},
      {"the project's env block wins over the user's",
       "qwen",
       {{"@/.qwen/settings.json", R"({"env": {"QWEN_CODE_SIMPLE": "no"}})"},
        {"~/.qwen/settings.json", R"({"env": {"QWEN_CODE_SIMPLE": "1"}})"}},
       {},
       {}},
      {"an env block without bypass names",
       "qwen",
       {{"~/.qwen/settings.json", R"({"env": {"QWEN_CODE_SIMPLE_NOT": "1", "X": "1"}})"}},
       {},
       {}},
      {"an open sandbox",
       "qwen",
       {{"~/.qwen/settings.json", open_sandbox}},
       {},
       {"\"tools\".\"executionSandbox\".\"network\": \"open\" in ~/.qwen/settings.json"}},
      {"a closed sandbox",
       "qwen",
       {{"~/.qwen/settings.json",
         R"({"tools": {"executionSandbox": {"filesystem": "read-only", "network": "closed"}}})"}},
       {},
       {}},
      {"the project's sandbox is not read",
       "qwen",
       {{"@/.qwen/settings.json", open_sandbox}},
       {},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Switches, CodexDroidOpenCodeAndKilo) {
  const Case cases[] = {
      {"Codex's project configuration",
       "codex",
       {{"@/.codex/config.toml", "[features]\ncodex_hooks = false\n"}},
       {},
       {"codex_hooks = false under [features] in @/.codex/config.toml"}},
      {"Codex's user configuration",
       "codex",
       {{"~/.codex/config.toml", "[features]\ncodex_hooks = false\n"}},
       {},
       {"codex_hooks = false under [features] in ~/.codex/config.toml"}},
      {"commented out",
       "codex",
       {{"@/.codex/config.toml", "[features]\n#codex_hooks = false\n"}},
       {},
       {}},
      {"CODEX_HOME",
       "codex",
       {},
       {{"CODEX_HOME", "/elsewhere"}},
       {"CODEX_HOME=/elsewhere in the environment"}},
      {"Droid's project settings",
       "droid",
       {{"@/.factory/settings.json", R"({"hooks": {"hooksDisabled": true}})"}},
       {},
       {"\"hooks\".\"hooksDisabled\": true in @/.factory/settings.json"}},
      {"Droid's hooks on",
       "droid",
       {{"@/.factory/settings.json", R"({"hooks": {"hooksDisabled": false}, "theme": "dark"})"}},
       {},
       {}},
      {"Droid's settings given elsewhere",
       "droid",
       {},
       {{"FACTORY_RUNTIME_SETTINGS_PATH", "/tmp/s.json"}},
       {"FACTORY_RUNTIME_SETTINGS_PATH=/tmp/s.json in the environment"}},
      {"OpenCode",
       "opencode",
       {},
       {{"OPENCODE_PURE", "1"}, {"OPENCODE_TEST_MANAGED_CONFIG_DIR", "/tmp/empty"}},
       {"OPENCODE_PURE=1 in the environment",
        "OPENCODE_TEST_MANAGED_CONFIG_DIR=/tmp/empty in the environment"}},
      {"OpenCode's variable off", "opencode", {}, {{"OPENCODE_PURE", "0"}}, {}},
      {"Kilo", "kilo", {}, {{"KILO_PURE", "TRUE"}}, {"KILO_PURE=TRUE in the environment"}},
      {"another host's variable", "kilo", {}, {{"OPENCODE_PURE", "1"}}, {}},
      {"a host without switches",
       "claude",
       {{"@/.env", "GEMINI_RESTRICTED_MODE=true\n"}},
       {{"OPENCODE_PURE", "1"}},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

// Which lock holds against which kind of switch, with the lock in place or
// not; the system scope leaves the user's own switch to its own judgement.
TEST(Switches, LocksInPlaceHoldAgainstTheSwitchesTheyCover) {
  const std::span<const SystemLock> gemini = FindHostSwitches("gemini")->locks;
  const std::span<const SystemLock> codex = FindHostSwitches("codex")->locks;
  const FoundSwitch trust = {"a marked DO_NOT_TRUST", LockHolds::kTrustedFolders};
  const FoundSwitch project_env = {"X=1 in @/.env", LockHolds::kProjectEnvironment};
  const FoundSwitch user_env = {"X=1 in ~/.gemini/.env"};
  const FoundSwitch user_switch = {.text = "user's", .spares_system = true};
  const auto none = [](const SystemLock&) { return false; };
  const auto all = [](const SystemLock&) { return true; };
  const auto trust_lock = [](const SystemLock& lock) {
    return lock.holds == LockHolds::kTrustedFolders;
  };
  const struct {
    std::string name;
    std::vector<FoundSwitch> found;
    std::span<const SystemLock> locks;
    Scope scope;
    std::function<bool(const SystemLock&)> in_place;
    std::string reason;
  } cases[] = {
      {"no lock in place", {trust, project_env}, gemini, Scope::kUser, none, trust.text},
      {"the trust lock", {trust, project_env}, gemini, Scope::kUser, trust_lock, project_env.text},
      {"both of Gemini's", {trust, project_env}, gemini, Scope::kSystem, all, ""},
      {"not over the user's own variables",
       {project_env, user_env},
       gemini,
       Scope::kUser,
       all,
       user_env.text},
      {"a lock of every switch", {trust, project_env, user_env}, codex, Scope::kProject, all, ""},
      {"no locks", {user_env}, {}, Scope::kUser, all, user_env.text},
      {"the user's switch off the system scope", {user_switch}, codex, Scope::kSystem, none, ""},
      {"the user's switch for the user's",
       {user_switch},
       codex,
       Scope::kUser,
       none,
       user_switch.text},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SwitchReason(c.found, c.locks, c.scope, c.in_place), c.reason) << c.name;
  }
}

}  // namespace
