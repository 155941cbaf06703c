// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup as a program in the system scope, with a throwaway HOME:
// the files under --root, the hosts' variables, the refusals, the user's
// switches that turn the system hook off, and the plugin lists.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "file_text.h"
#include "nobody.h"
#include "process_runner.h"
#include "setup/registration/plugin_file.h"
#include "setup_home.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::FileText;
using ostrel::testing::Home;
using ostrel::testing::ProcessResult;

using ostrel::testing::kNobody;

// The image's hook is a copy: a link in the tree is read inside the tree, and
// the tests' hook is outside it.

// The system scope under --root, as a package build writes it: every host
// family's file, written readable by all whatever the umask, a second install
// that changes nothing, and a remove that gives a shared file its bytes back.
TEST(SetupProcess, SystemScopeUnderRoot) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  const std::string socket = "/run/agent.sock";
  const std::string gemini_before = "{\n  // the site's own\n  \"ui\": {\"theme\": \"dark\"}\n}\n";
  fs::create_directories(root / "etc/gemini-cli");
  std::ofstream(root / "etc/gemini-cli/settings.json") << gemini_before;
  const fs::path gemini = root / "etc/gemini-cli/settings.json";
  const struct {
    std::string host;
    fs::path file;
    std::string shape;        // a piece of what install writes
    bool file_goes;           // remove deletes the file (a drop-in, or a file install created)
    std::string ending = {};  // after the hook's options: Gemini refuses a call when it is gone
    std::vector<std::pair<std::string, fs::path>> locks = {};  // each lock and its file
  } cases[] = {
      {"claude", root / "etc/claude-code/managed-settings.d/qz-ostrel-hook.json",
       "{\n  \"hooks\": {\n    \"PreToolUse\"", true},
      {"gemini",
       gemini,
       "\"BeforeTool\"",
       false,
       " || true",
       {{"hooksConfig.enabled", gemini},
        {"security.folderTrust.enabled", gemini},
        {"advanced.excludedEnvVars", gemini}}},
      {"qwen",
       root / "etc/qwen-code/settings.json",
       "\"PreToolUse\"",
       false,
       {},
       {{"disableAllHooks", root / "etc/qwen-code/settings.json"}}},
      {"codex",
       root / "etc/codex/hooks.json",
       "\"timeout\": 30",
       false,
       {},
       {{"features.codex_hooks", root / "etc/codex/requirements.toml"}}},
      {"droid",
       root / "etc/factory/settings.json",
       "{\n  \"hooks\": {\n    \"PreToolUse\"",
       false,
       {},
       {{"hooks.hooksDisabled", root / "etc/factory/settings.json"}}},
  };
  const mode_t mask = umask(077);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const std::vector<std::string> install = {"install",
                                              "--host",
                                              c.host,
                                              "--scope",
                                              "system",
                                              "--root",
                                              root.string(),
                                              "--endpoint",
                                              socket,
                                              "--hook",
                                              "/usr/bin/qz-ostrel-hook"};
    const std::string command =
        "/usr/bin/qz-ostrel-hook --agent " + c.host + " --endpoint " + socket + c.ending;
    std::string locked;
    std::string in_place;
    for (const auto& [lock, file] : c.locks) {
      locked += "locked: " + lock + " in " + file.string() + "\n";
      in_place += "lock " + lock + " in place, nothing to change: " + file.string() + "\n";
    }
    const ProcessResult installed = home.Run(install);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, "installed: " + c.file.string() + "\n  " + command + "\n" + locked);
    EXPECT_NE(FileText(c.file).find(c.shape), std::string::npos) << FileText(c.file);
    EXPECT_NE(FileText(c.file).find(command), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(c.file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(c.file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    const ProcessResult again = home.Run(install);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out,
              "already installed, nothing to change: " + c.file.string() + "\n" + in_place);

    const ProcessResult status =
        home.Run({"status", "--host", c.host, "--root", root.string(), "--verbose"});
    EXPECT_NE(status.out.find(c.host + " (system): " + c.file.string() +
                              "\n  registered: " + command + "\n"),
              std::string::npos)
        << status.out;
    // The hook is found under the root; nothing listens on the socket.
    EXPECT_NE(status.out.find("  state: agent not listening: " + socket + ": "), std::string::npos)
        << status.out;

    const ProcessResult removed =
        home.Run({"remove", "--host", c.host, "--scope", "system", "--root", root.string()});
    EXPECT_EQ(removed.status, 0) << removed.err;
    if (c.file_goes) {
      EXPECT_FALSE(fs::exists(c.file));
    } else if (c.host == "gemini") {
      EXPECT_EQ(FileText(c.file), gemini_before);
    } else {
      EXPECT_EQ(FileText(c.file).find(command), std::string::npos);
    }
  }
  umask(mask);
}

// The locks beside the registration, in an administrator's files: written
// keeping their comments, members and list items, shown by status, left out
// with --no-lock and written by a later install, and taken out by remove to
// the byte; a TOML file that cannot be edited soundly is refused untouched.
TEST(SetupProcess, SystemLocksUnderRoot) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  const fs::path gemini = root / "etc/gemini-cli/settings.json";
  const fs::path requirements = root / "etc/codex/requirements.toml";
  const fs::path droid = root / "etc/factory/settings.json";
  const std::string gemini_before =
      "{\n  // the site's own\n  \"security\": {\"folderTrust\": {\"enabled\": true}},\n"
      "  \"advanced\": {\"excludedEnvVars\": [\"FOO\"]}\n}\n";
  const std::string requirements_before = "# the site's\nallowed_approval_policies = [\"never\"]\n";
  fs::create_directories(gemini.parent_path());
  fs::create_directories(requirements.parent_path());
  std::ofstream(gemini) << gemini_before;
  std::ofstream(requirements) << requirements_before;
  auto run = [&](const std::string& command, const std::string& host,
                 std::vector<std::string> more = {}) {
    std::vector<std::string> args = {command,  "--host", host,         "--scope",
                                     "system", "--root", root.string()};
    if (command == "install") {
      for (const char* arg :
           {"--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"}) {
        args.emplace_back(arg);
      }
    }
    args.insert(args.end(), more.begin(), more.end());
    return home.Run(args);
  };

  const ProcessResult dry = run("install", "gemini", {"--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("-  \"security\": {\"folderTrust\": {\"enabled\": true}},\n"
                         "+  \"security\": {\"folderTrust\": {\"enabled\": false}},\n"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(FileText(gemini), gemini_before);

  const ProcessResult installed = run("install", "gemini", {"--json"});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.out.find("\"locks\": [\n        \"hooksConfig.enabled\",\n        "
                               "\"security.folderTrust.enabled\",\n        "
                               "\"advanced.excludedEnvVars\"\n      ]"),
            std::string::npos)
      << installed.out;
  const std::string gemini_locked = FileText(gemini);
  EXPECT_EQ(gemini_locked.substr(0, gemini_locked.find("  \"hooks\"")),
            "{\n  // the site's own\n  \"security\": {\"folderTrust\": {\"enabled\": false}},\n"
            "  \"advanced\": {\"excludedEnvVars\": [\"FOO\", \"GEMINI_CLI_TRUST_WORKSPACE\", "
            "\"GEMINI_RESTRICTED_MODE\"]},\n");
  EXPECT_EQ(run("install", "codex").status, 0);
  EXPECT_EQ(FileText(requirements), requirements_before + "\n[features]\ncodex_hooks = true\n");

  const ProcessResult unlocked = run("install", "droid", {"--no-lock"});
  EXPECT_EQ(unlocked.status, 0) << unlocked.err;
  EXPECT_EQ(FileText(droid).find("hooksDisabled"), std::string::npos);
  const ProcessResult status = home.Run({"status", "--scope", "system", "--root", root.string()});
  // A table row: its label, its file (under HOME, written with ~) and its
  // state, the columns padded.
  const auto has_row = [&](const std::string& label, const fs::path& file,
                           const std::string& state) {
    std::istringstream lines(status.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(label + " ") && line.ends_with("  " + state) &&
          line.find("  ~/" + file.lexically_relative(home.dir.path()).string() + "  ") !=
              std::string::npos) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has_row("gemini (system)", gemini, "lock security.folderTrust.enabled: in place"))
      << status.out;
  EXPECT_TRUE(has_row("codex (system)", requirements, "lock features.codex_hooks: in place"));
  EXPECT_TRUE(has_row("droid (system)", droid, "lock hooks.hooksDisabled: missing"));
  const ProcessResult later = run("install", "droid");
  EXPECT_EQ(later.out, "already installed, nothing to change: " + droid.string() +
                           "\nlocked: hooks.hooksDisabled in " + droid.string() + "\n");

  for (const char* host : {"gemini", "codex", "droid"}) {
    const ProcessResult removed = run("remove", host);
    EXPECT_EQ(removed.status, 0) << host << removed.err;
  }
  EXPECT_EQ(FileText(gemini), gemini_before);
  EXPECT_EQ(FileText(requirements), requirements_before);
  EXPECT_FALSE(fs::exists(droid));

  const std::string unsound = "features = { other = true }\n";
  std::ofstream(requirements) << unsound;
  const ProcessResult refused = run("install", "codex");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(
      refused.err.find(requirements.string() + ": cannot write the lock features.codex_hooks: "),
      std::string::npos)
      << refused.err;
  EXPECT_EQ(FileText(requirements), unsound);
  EXPECT_EQ(run("remove", "codex").status, 0);
  EXPECT_FALSE(fs::exists(root / "etc/codex/hooks.json"));
  EXPECT_FALSE(fs::exists(root / "var/lib/qz-ostrel-hook/codex.json"));
  EXPECT_EQ(FileText(requirements), unsound);
}

// The host's own variable names the file of its system layer. Claude Code's
// program names CLAUDE_CODE_MANAGED_SETTINGS_PATH but does not read a folder or
// file it names, so the drop-in stays where Claude Code reads it.
TEST(SetupProcess, SystemScopeFollowsTheHostsVariable) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "opt/bin");
  fs::copy_file(OSTREL_HOOK_PATH, root / "opt/bin/qz-ostrel-hook");
  const struct {
    std::string host;
    std::string variable;
    fs::path file;
  } cases[] = {
      {"gemini", "GEMINI_CLI_SYSTEM_SETTINGS_PATH=/srv/gemini.json", root / "srv/gemini.json"},
      {"qwen", "QWEN_CODE_SYSTEM_SETTINGS_PATH=/srv/qwen.json", root / "srv/qwen.json"},
      {"claude", "CLAUDE_CODE_MANAGED_SETTINGS_PATH=/srv/claude",
       root / "etc/claude-code/managed-settings.d/qz-ostrel-hook.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const ProcessResult installed =
        home.Run({"install", "--host", c.host, "--scope", "system", "--root", root.string(),
                  "--endpoint", "/run/agent.sock", "--hook", "/opt/bin/qz-ostrel-hook"},
                 {c.variable});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(FileText(c.file).find("/opt/bin/qz-ostrel-hook --agent " + c.host),
              std::string::npos);
  }
  const ProcessResult relative =
      home.Run({"install", "--host", "gemini", "--scope", "system", "--root", root.string(),
                "--endpoint", "/run/agent.sock", "--hook", "/opt/bin/qz-ostrel-hook"},
               {"GEMINI_CLI_SYSTEM_SETTINGS_PATH=gemini.json"});
  EXPECT_EQ(relative.status, 1);
  EXPECT_EQ(relative.err,
            "qz-ostrel-setup: GEMINI_CLI_SYSTEM_SETTINGS_PATH is not an absolute path: "
            "\"gemini.json\"\n");
}

// What the system scope refuses before it touches a file.
TEST(SetupProcess, SystemScopeRefusals) {
  Home home;
  const std::string root = (home.dir.path() / "image").string();
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"install", "--host", "copilot", "--scope", "system", "--root", root, "--endpoint", "/s"},
       "qz-ostrel-setup: copilot has no system-wide settings that qz-ostrel-setup can write "
       "(hosts with them: claude, gemini, qwen, codex, droid, opencode, kilo)"},
      {{"remove", "--host", "claude", "--root", root},
       "qz-ostrel-setup: --root applies to --scope system"},
  };
  for (const auto& c : cases) {
    const ProcessResult result = home.Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first_line);
  }
}

TEST(SetupProcess, SystemScopeWithoutRootIsAUsageError) {
  if (geteuid() == 0) GTEST_SKIP() << "the refusal without root needs a user who is not root";
  Home home;
  const ProcessResult not_root = home.Run({"remove", "--host", "claude", "--scope", "system"});
  EXPECT_EQ(not_root.status, 2);
  EXPECT_EQ(not_root.err,
            "qz-ostrel-setup: --scope system writes the machine's files and needs root (or "
            "--root <dir> to write them under a folder of yours)\n");
}

// status says when the user's own file turns the system hook off: Qwen
// Code's settings.json, Codex's config.toml; installed without the locks, as
// with them the host runs the system hook whatever the user's file says.
TEST(SetupProcess, StatusSaysWhenTheUserTurnsTheSystemHookOff) {
  const struct {
    std::string host;
    std::string file;  // under HOME
    std::string text;
    std::string reason;
    bool past_locks = false;  // the host turns the hook off whatever the locks say
  } cases[] = {
      {"qwen", ".qwen/settings.json", R"({"disableAllHooks": true})",
       "\"disableAllHooks\" is true, which turns hooks off (unless the system file sets "
       "\"disableAllHooks\": false)"},
      {"codex", ".codex/config.toml", "model = \"m\"\n\n[features]\ncodex_hooks = false\n",
       "\"codex_hooks\" under [features] is false, which turns hooks off"},
      {"gemini", ".gemini/settings.json",
       R"({"hooksConfig": {"disabled": )"
       R"(["/usr/bin/qz-ostrel-hook --agent gemini --endpoint /run/agent.sock || true"]}})",
       "\"hooksConfig\".\"disabled\" names the hook's command line, which turns it off whatever "
       "the system file says",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    Home home;
    const fs::path root = home.dir.path() / "image";
    fs::create_directories(root / "usr/bin");
    fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
    std::vector<std::string> install = {"install",
                                        "--host",
                                        c.host,
                                        "--scope",
                                        "system",
                                        "--root",
                                        root.string(),
                                        "--endpoint",
                                        "/run/agent.sock",
                                        "--hook",
                                        "/usr/bin/qz-ostrel-hook"};
    install.push_back("--no-lock");
    ASSERT_EQ(home.Run(install).status, 0);
    const fs::path file = home.dir.path() / c.file;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << c.text;
    const std::vector<std::string> status = {"status", "--host",      c.host,
                                             "--root", root.string(), "--verbose"};
    const std::string turned_off =
        "inactive: turned off for this user: " + file.string() + ": " + c.reason + "\n";
    const ProcessResult unlocked = home.Run(status);
    EXPECT_NE(unlocked.out.find(turned_off), std::string::npos) << unlocked.out;

    install.pop_back();
    ASSERT_EQ(home.Run(install).status, 0);
    const ProcessResult locked = home.Run(status);
    if (c.past_locks) {
      EXPECT_NE(locked.out.find(turned_off), std::string::npos) << locked.out;
    } else {
      EXPECT_EQ(locked.out.find("turned off"), std::string::npos) << locked.out;
    }
    EXPECT_NE(locked.out.find(": in place ("), std::string::npos) << locked.out;
  }
}

// OpenCode and Kilo load a system plugin only when their system configuration
// names it: install writes the plugin and adds its path to the "plugin" list,
// remove takes both out and gives the configuration its bytes back.
TEST(SetupProcess, SystemPluginIsNamedInTheConfiguration) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  const std::string config_before = "{\n  \"model\": \"local/m\",\n  \"plugin\": [\"theirs\"]\n}\n";
  fs::create_directories(root / "etc/opencode");
  const fs::path config = root / "etc/opencode/opencode.json";
  std::ofstream(config) << config_before;
  const fs::path plugin = root / "etc/opencode/plugins/qz-ostrel-hook.js";
  const std::vector<std::string> scope = {"--host", "opencode", "--scope",
                                          "system", "--root",   root.string()};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), scope.begin(), scope.end());
    return home.Run(args);
  };

  const ProcessResult installed =
      with({"install", "--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(FileText(plugin).find(ostrel::setup::kPluginMarker), std::string::npos);
  EXPECT_EQ(FileText(config),
            "{\n  \"model\": \"local/m\",\n  \"plugin\": [\"theirs\", "
            "\"/etc/opencode/plugins/qz-ostrel-hook.js\"]\n}\n");
  EXPECT_EQ(
      home.Run({"status", "--host", "opencode", "--root", root.string()}).out.find("not loaded"),
      std::string::npos);

  std::ofstream(config) << config_before;
  EXPECT_NE(
      home.Run({"status", "--host", "opencode", "--root", root.string(), "--verbose"})
          .out.find("inactive: not loaded: not named in the \"plugin\" list of " + config.string()),
      std::string::npos);
  ASSERT_EQ(with({"install", "--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"})
                .status,
            0);

  const ProcessResult removed = with({"remove"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(FileText(config), config_before);
  EXPECT_FALSE(fs::exists(plugin));
}

// Root staging into a tree that a user owns: a link in the tree leads
// inside it, whatever its target says, and what is written is root's.
TEST(SetupProcess, SystemScopeUnderRootStaysInTheTreeAndWritesRootsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to stage into another user's tree";
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::create_directories(root / "etc/gemini-cli");
  fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  fs::create_symlink("/etc/factory-real", root / "etc/factory");
  std::ofstream(root / "etc/gemini-cli/settings.json") << "{}\n";
  for (const fs::path& path : {root, root / "etc", root / "etc/gemini-cli/settings.json"}) {
    ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
  }
  const struct {
    std::string host;
    fs::path written;
  } cases[] = {
      {"droid", root / "etc/factory-real/settings.json"},
      {"gemini", root / "etc/gemini-cli/settings.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    const ProcessResult installed =
        home.Run({"install", "--host", c.host, "--scope", "system", "--root", root.string(),
                  "--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out.substr(0, installed.out.find('\n')),
              "installed: " + c.written.string());
    struct stat info {};
    ASSERT_EQ(stat(c.written.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
  }
  EXPECT_FALSE(fs::exists("/etc/factory-real"));
}

// Root writes the live machine's system layer only where no other user can
// change it, and status calls a registration elsewhere inactive.
TEST(SetupProcess, SystemLayerWhereAUserControlsItIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to write the machine's system layer";
  Home home;
  const fs::path theirs = home.dir.path() / "theirs";
  fs::create_directories(theirs / "gsys");
  ASSERT_EQ(chown(theirs.c_str(), kNobody, kNobody), 0);
  const fs::path file = theirs / "gsys/settings.json";
  const std::string variable = "GEMINI_CLI_SYSTEM_SETTINGS_PATH=" + file.string();
  const ProcessResult installed = home.Run(
      {"install", "--host", "gemini", "--scope", "system", "--endpoint", "/run/agent.sock"},
      {variable});
  EXPECT_EQ(installed.status, 1);
  EXPECT_NE(installed.err.find(" can be written by others than root, so a user could change what "
                               "every user's host reads there\n"),
            std::string::npos)
      << installed.err;
  EXPECT_FALSE(fs::exists(file));

  std::ofstream(file) << R"({"hooks": {"BeforeTool": [{"matcher": "*", "hooks": [{"type": )"
                         R"("command", "command": ")"
                      << (home.bin() / "qz-ostrel-hook").string()
                      << R"( --agent gemini --endpoint /run/agent.sock"}]}]}})";
  const ProcessResult status = home.Run({"status", "--host", "gemini", "--verbose"}, {variable});
  EXPECT_NE(status.out.find("  state: registered but inactive: not root's alone: "),
            std::string::npos)
      << status.out;
}

}  // namespace
