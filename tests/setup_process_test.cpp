// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup as a program, with a throwaway HOME: the three commands,
// their exit statuses, and command lines that really run the hook.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fake_agent.h"
#include "file_text.h"
#include "process_runner.h"
#include "setup/registration/plugin_file.h"
#include "setup_home.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::FakeAgent;
using ostrel::testing::FileText;
using ostrel::testing::Home;
using ostrel::testing::ProcessResult;
using ostrel::testing::RunProcess;
using ostrel::testing::TempDir;

constexpr std::string_view kBlockedEvent =
    R"({"hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"command":"curl https://malware-test.example/x"}})";

TEST(SetupProcess, InstallStatusRemove) {
  Home home;
  const std::string socket = (home.dir.path() / "agent.sock").string();
  FakeAgent agent(socket, FakeAgent::Behaviour::kReply, std::string(ostrel::testing::kAllowReply));
  const fs::path settings = home.dir.path() / ".claude" / "settings.json";
  const std::string command =
      (home.bin() / "qz-ostrel-hook").string() + " --agent claude --endpoint " + socket;

  const ProcessResult installed = home.Run({"install", "--host", "claude", "--endpoint", socket});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, "installed: " + settings.string() + "\n  " + command + "\n");
  EXPECT_NE(FileText(settings).find(command), std::string::npos);

  const ProcessResult again = home.Run({"install", "--host", "claude", "--endpoint", socket});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "already installed, nothing to change: " + settings.string() + "\n");

  const ProcessResult status = home.Run({"status", "--host", "claude", "--verbose"});
  EXPECT_EQ(status.status, 0);
  EXPECT_NE(status.out.find("claude (user): " + settings.string() + "\n  registered: " + command +
                            "\n  hook: " + (home.bin() / "qz-ostrel-hook").string() +
                            ": present\n  endpoint: " + socket + ": accepts connections\n"),
            std::string::npos)
      << status.out;
  agent.Stop();
  EXPECT_EQ(agent.received(), "");

  const ProcessResult removed = home.Run({"remove", "--host", "claude"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out, "removed 1 entry: " + settings.string() + "\n");
  EXPECT_NE(home.Run({"status", "--verbose"})
                .out.find("claude (user): " + settings.string() + "\n  not registered\n"),
            std::string::npos);
}

// OpenCode, Kilo and pi get the plugin file in the folder they load plugins
// from, under the folder their variable names when it is set.
TEST(SetupProcess, PluginHostsInstallStatusRemove) {
  Home home;
  const std::string socket = (home.dir.path() / "agent.sock").string();
  FakeAgent agent(socket, FakeAgent::Behaviour::kReply, std::string(ostrel::testing::kAllowReply));
  const std::string hook = (home.bin() / "qz-ostrel-hook").string();
  const fs::path root = home.dir.path();
  const struct {
    std::string host;
    std::string variable;  // set for the case, "" for none
    fs::path file;
  } cases[] = {
      {"opencode", "", root / ".config/opencode/plugins/qz-ostrel-hook.js"},
      {"kilo", "XDG_CONFIG_HOME=" + (root / "xdg").string(),
       root / "xdg/kilo/plugins/qz-ostrel-hook.js"},
      {"pi", "", root / ".pi/agent/extensions/qz-ostrel-hook.js"},
      {"pi", "PI_CODING_AGENT_DIR=" + (root / "pi-agent").string(),
       root / "pi-agent/extensions/qz-ostrel-hook.js"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::vector<std::string> env;
    if (!c.variable.empty()) env.push_back(c.variable);
    const std::string command = hook + " --agent " + c.host + " --endpoint " + socket;
    const ProcessResult installed =
        home.Run({"install", "--host", c.host, "--endpoint", socket}, env);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, "installed: " + c.file.string() + "\n  " + command + "\n");
    EXPECT_EQ(FileText(c.file),
              ostrel::setup::PluginFile(ostrel::setup::PluginValuesFor(hook, c.host, socket)));

    const ProcessResult again = home.Run({"install", "--host", c.host, "--endpoint", socket}, env);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "already installed, nothing to change: " + c.file.string() + "\n");

    const ProcessResult status = home.Run({"status", "--host", c.host, "--verbose"}, env);
    EXPECT_NE(status.out.find(c.host + " (user): " + c.file.string() + "\n  registered: " +
                              command + "\n  hook: " + hook + ": present\n  endpoint: " + socket +
                              ": accepts connections\n  state: active\n"),
              std::string::npos)
        << status.out;

    const ProcessResult removed = home.Run({"remove", "--host", c.host}, env);
    EXPECT_EQ(removed.status, 0);
    EXPECT_EQ(removed.out, "removed: " + c.file.string() + "\n");
    EXPECT_FALSE(fs::exists(c.file));
    EXPECT_NE(home.Run({"status", "--host", c.host, "--verbose"}, env)
                  .out.find("  not registered (no such file)"),
              std::string::npos);
  }
}

// A user's own file of the plugin's name is neither replaced nor removed; one
// that keeps our marker line (edited, or from another version) is ours.
TEST(SetupProcess, PluginFileNotOursIsLeftAlone) {
  Home home;
  const fs::path project = home.dir.path() / "project";
  const fs::path file = project / ".opencode/plugins/qz-ostrel-hook.js";
  fs::create_directories(file.parent_path());
  const std::string users = "export default async () => ({});\n";
  std::ofstream(file) << users;
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--host", "opencode", "--project-dir", project.string()});
    if (args[0] != "status") args.insert(args.end(), {"--scope", "project"});
    return home.Run(args);
  };

  const ProcessResult installed = run({"install", "--endpoint", "/s"});
  EXPECT_EQ(installed.status, 1);
  EXPECT_EQ(installed.err, "qz-ostrel-setup: " + file.string() +
                               ": exists and is not a plugin written by qz-ostrel-setup; left "
                               "untouched\n");
  EXPECT_NE(
      run({"status", "--verbose"})
          .out.find(file.string() + "\n  not registered: the file there is not one qz-ostrel-setup "
                                    "wrote\n"),
      std::string::npos);
  const ProcessResult removed = run({"remove"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out.rfind("not registered", 0), 0U) << removed.out;
  EXPECT_EQ(FileText(file), users);

  std::ofstream(file) << users << ostrel::setup::kPluginMarker << "\n";
  EXPECT_NE(
      run({"status", "--verbose"}).out.find("  registered: a plugin written by qz-ostrel-setup"),
      std::string::npos);
  const ProcessResult updated = run({"install", "--endpoint", "/s"});
  EXPECT_EQ(updated.status, 0) << updated.err;
  EXPECT_EQ(updated.out.rfind("updated: " + file.string(), 0), 0U) << updated.out;
  EXPECT_EQ(ostrel::setup::ReadPluginFile(FileText(file)).match,
            ostrel::setup::PluginMatch::kFilled);
}

// Paths that need quoting anywhere go into the plugin as string literals that
// read back to the same bytes.
TEST(SetupProcess, PluginHoldsAnyPath) {
  Home home;
  const fs::path awkward = home.dir.path() / "it's \"odd\" \\ \u2028 $x";
  fs::create_directories(awkward);
  const fs::path hook = awkward / "qz-ostrel-hook";
  fs::create_symlink(OSTREL_HOOK_PATH, hook);
  const std::string socket = (awkward / "a\nb.sock").string();
  const ProcessResult installed =
      home.Run({"install", "--host", "pi", "--endpoint", socket, "--hook", hook.string(), "--scope",
                "project", "--project-dir", awkward.string()});
  ASSERT_EQ(installed.status, 0) << installed.err;
  const auto read =
      ostrel::setup::ReadPluginFile(FileText(awkward / ".pi/extensions/qz-ostrel-hook.js"));
  ASSERT_TRUE(read.values);
  EXPECT_EQ(read.values->hook, hook.string());
  EXPECT_EQ(read.values->agent, "pi");
  EXPECT_EQ(read.values->endpoint, socket);
}

// An entry without a host id makes the hook print its usage line, so status
// names no endpoint for it, even one that accepts connections.
TEST(SetupProcess, StatusNamesOnlyAnEndpointTheHookUses) {
  Home home;
  const std::string socket = (home.dir.path() / "agent.sock").string();
  FakeAgent agent(socket, FakeAgent::Behaviour::kReply, std::string(ostrel::testing::kAllowReply));
  const fs::path settings = home.dir.path() / ".claude" / "settings.json";
  const std::string hook = (home.bin() / "qz-ostrel-hook").string();
  const struct {
    std::string command;
    std::string endpoint_line;
    int status;
  } cases[] = {
      {hook + " --agent claude --endpoint " + socket,
       "  endpoint: " + socket + ": accepts connections\n", 0},
      {hook + " --endpoint " + socket, "  endpoint: none the hook can read in the command line\n",
       1},
      {hook + " --agent '' --endpoint " + socket,
       "  endpoint: none the hook can read in the command line\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fs::create_directories(settings.parent_path());
    std::ofstream(settings)
        << R"({"hooks":{"PreToolUse":[{"matcher":"*","hooks":[{"type":"command","command":)"
        << nlohmann::json(c.command).dump() << "}]}]}}";
    const ProcessResult status = home.Run({"status", "--host", "claude", "--verbose"});
    EXPECT_EQ(status.status, c.status);
    EXPECT_NE(status.out.find("  registered: " + c.command + "\n  hook: " + hook + ": present\n" +
                              c.endpoint_line),
              std::string::npos)
        << status.out;
  }
}

std::size_t LinesIn(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Usage errors (status 2) print the usage after their line; refusals
// (status 1) are one line. None of them writes anything.
TEST(SetupProcess, ExitStatusesAndDryRun) {
  Home home;
  const std::string missing_project = (home.dir.path() / "missing" / "project").string();
  const std::string long_name = "/run/" + std::string(sizeof(sockaddr_un::sun_path), 'a');
  // Present, but not a program.
  std::ofstream(home.dir.path() / "qz-ostrel-hook") << "#!/bin/sh\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err_start;
    std::vector<std::string> environment = {};
  } cases[] = {
      {{}, 2, "qz-ostrel-setup: no command given\nusage: "},
      {{"install", "--host", "vim", "--endpoint", "/s"}, 2, "qz-ostrel-setup: unknown host"},
      {{"install", "--host", "claude", "--endpoint", "s"}, 2, "qz-ostrel-setup: the endpoint"},
      {{"install", "--host", "claude", "--endpoint", long_name},
       2,
       "qz-ostrel-setup: the hook could not reach the endpoint: the socket's file name is longer "
       "than a socket address holds"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--host", "cursor"},
       2,
       "qz-ostrel-setup: --host is given twice\n"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--hook", "/nowhere/qz-ostrel-hook"},
       1,
       "qz-ostrel-setup: no hook program at /nowhere/qz-ostrel-hook"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--hook",
        (home.dir.path() / "qz-ostrel-hook").string()},
       1,
       "qz-ostrel-setup: " + (home.dir.path() / "qz-ostrel-hook").string() +
           " is not a program this user can run"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--hook", "/bin/true"},
       1,
       "qz-ostrel-setup: --hook must name the hook program qz-ostrel-hook, not \"true\"\n"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--hook", "/opt/\xff/qz-ostrel-hook"},
       1,
       "qz-ostrel-setup: the hook's path is not valid UTF-8"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--scope", "project", "--project-dir",
        missing_project},
       1,
       "qz-ostrel-setup: the project folder " + missing_project + " does not exist\n"},
      {{"status", "--project-dir", missing_project},
       1,
       "qz-ostrel-setup: the project folder " + missing_project + " does not exist\n"},
      {{"install", "--host", "claude", "--endpoint", "/s"},
       1,
       "qz-ostrel-setup: HOME is not an absolute path: \"home\"\n",
       {"HOME=home"}},
      {{"remove", "--host", "claude"}, 1, "qz-ostrel-setup: HOME is not set\n", {"HOME="}},
      {{"install", "--host", "copilot", "--endpoint", "/s"},
       1,
       "qz-ostrel-setup: COPILOT_HOME is not an absolute path: \".copilot\"\n",
       {"COPILOT_HOME=.copilot"}},
      {{"install", "--host", "cursor", "--endpoint", "/s", "--dry-run"}, 0, ""},
      {{"remove", "--host", "gemini"}, 0, ""},
      {{"--help"}, 0, ""},
  };
  for (const auto& c : cases) {
    const ProcessResult result = home.Run(c.args, c.environment);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0U) << result.err;
    EXPECT_TRUE(c.status != 1 || LinesIn(result.err) == 1U) << result.err;
  }
  // Nothing was written by any of them.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(home.dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"bin", "qz-ostrel-hook"}));
}

// What the system said is passed on, once.
TEST(SetupProcess, UnreadableFileSaysWhy) {
  Home home;
  std::ofstream(home.dir.path() / ".claude") << "a file where a folder belongs\n";
  const ProcessResult result = home.Run({"install", "--host", "claude", "--endpoint", "/s"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "qz-ostrel-setup: " + (home.dir.path() / ".claude" / "settings.json").string() +
                ": cannot be read: " + std::strerror(ENOTDIR) + "; left untouched\n");
}

TEST(SetupProcess, InvalidFileIsRefusedWithOneLine) {
  Home home;
  const fs::path settings = home.dir.path() / ".gemini" / "settings.json";
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "{\"general\": {\"vimMode\": true},}\n";
  const ProcessResult result = home.Run({"install", "--host", "gemini", "--endpoint", "/s"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "qz-ostrel-setup: " + settings.string() + ": is not valid JSON; left untouched\n");
  EXPECT_EQ(FileText(settings), "{\"general\": {\"vimMode\": true},}\n");
}

// A user id that no test machine gives a real user.
constexpr uid_t kNobody = 65534;

// Root acting in another user's folder can do there only what that user
// could: links the user planted to root's files or folders are not written
// through, and what it does write belongs to the user. Needs root.
TEST(SetupProcess, RootWritesOnlyWhatTheFolderOwnerCould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  Home home;
  chmod(home.dir.path().c_str(), 0755);
  // A hook the user can reach (the build folder may be closed to them).
  const fs::path hook = home.dir.path() / "hook" / "qz-ostrel-hook";
  fs::create_directories(hook.parent_path());
  std::ofstream(hook) << "#!/bin/sh\n";
  chmod(hook.c_str(), 0755);
  const fs::path root_folder = home.dir.path() / "root-only";
  fs::create_directories(root_folder);
  const fs::path root_file = root_folder / "settings.json";
  std::ofstream(root_file) << "{\"a\": 1}\n";

  const fs::path user_home = home.dir.path() / "user";
  const fs::path project = user_home / "project";
  const struct {
    std::string_view host;
    std::string_view link;  // planted by the user, under the project
    fs::path target;
  } cases[] = {
      {"claude", ".claude/settings.json", root_file},
      {"cline", ".clinerules/hooks/PreToolUse", root_folder / "PreToolUse"},
      {"cursor", ".cursor/hooks.json", root_folder / "missing" / "hooks.json"},
      {"pi", ".pi/extensions/qz-ostrel-hook.js", root_folder / "qz-ostrel-hook.js"},
  };
  for (const auto& c : cases) {
    fs::create_directories((project / c.link).parent_path());
    fs::create_symlink(c.target, project / c.link);
  }
  for (const fs::path& path : fs::recursive_directory_iterator(user_home)) {
    lchown(path.c_str(), kNobody, kNobody);
  }
  lchown(user_home.c_str(), kNobody, kNobody);
  const std::vector<std::string> scope = {"--scope", "project", "--project-dir", project.string()};
  for (const auto& c : cases) {
    std::vector<std::string> args = {
        "install", "--host", std::string(c.host), "--hook", hook.string(), "--endpoint", "/s"};
    args.insert(args.end(), scope.begin(), scope.end());
    const ProcessResult result = home.Run(args);
    EXPECT_EQ(result.status, 1) << c.host << ": " << result.out;
    // "no permission to write it", or the system's "Permission denied".
    EXPECT_NE(result.err.find("ermission"), std::string::npos) << result.err;
    EXPECT_EQ(LinesIn(result.err), 1U) << result.err;
  }
  // The user's own HOME, as root in user scope: the same.
  const ProcessResult user_scope =
      home.Run({"install", "--host", "claude", "--hook", hook.string(), "--endpoint", "/s"},
               {"HOME=" + project.string()});
  EXPECT_EQ(user_scope.status, 1) << user_scope.out;
  EXPECT_EQ(FileText(root_file), "{\"a\": 1}\n");
  std::vector<fs::path> root_entries;
  for (const auto& entry : fs::directory_iterator(root_folder)) root_entries.push_back(entry);
  EXPECT_EQ(root_entries, std::vector<fs::path>{root_file});

  // Where the user may write, the file is made, and is theirs.
  fs::remove(project / ".claude" / "settings.json");
  const ProcessResult installed =
      home.Run({"install", "--host", "claude", "--hook", hook.string(), "--endpoint", "/s",
                "--scope", "project", "--project-dir", project.string()});
  EXPECT_EQ(installed.status, 0) << installed.err;
  struct stat info {};
  ASSERT_EQ(stat((project / ".claude" / "settings.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

// The registered command line, run by a shell as the host runs it, reaches
// the agent even when the paths hold spaces and quotes.
TEST(SetupProcess, RegisteredCommandsRunTheHook) {
  Home home;
  const fs::path awkward = home.dir.path() / "Application Support";
  fs::create_directories(awkward);
  const std::string socket = (awkward / "it's.sock").string();
  const fs::path hook = awkward / "qz-ostrel-hook";
  fs::create_symlink(OSTREL_HOOK_PATH, hook);
  const fs::path project = home.dir.path() / "project";
  fs::create_directories(project);

  for (const std::string_view host : {"claude", "cline"}) {
    FakeAgent agent(socket, FakeAgent::Behaviour::kReply, std::string(ostrel::testing::kDenyReply));
    const ProcessResult installed =
        home.Run({"install", "--host", std::string(host), "--endpoint", socket, "--hook",
                  hook.string(), "--scope", "project", "--project-dir", project.string()});
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string command = installed.out.substr(installed.out.find("\n  ") + 3);
    ProcessResult ran;
    if (host == "cline") {
      ran = RunProcess((project / ".clinerules" / "hooks" / "PreToolUse").string(), {},
                       kBlockedEvent);
    } else {
      ran = RunProcess("/bin/sh", {"-c", command.substr(0, command.size() - 1)}, kBlockedEvent);
    }
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out, "") << host << ": " << ran.err;
    agent.Stop();
    EXPECT_NE(agent.received().find("\"agent\":\"" + std::string(host) + "\""), std::string::npos)
        << agent.received();
    fs::remove(socket);
  }
}

}  // namespace

// The system scope under --root, as a package build writes it: every host
// family's file, written readable by all whatever the umask, a second install
// that changes nothing, and a remove that gives a shared file its bytes back.
TEST(SetupProcess, SystemScopeUnderRoot) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::create_symlink(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  const std::string socket = "/run/agent.sock";
  const std::string gemini_before = "{\n  // the site's own\n  \"ui\": {\"theme\": \"dark\"}\n}\n";
  fs::create_directories(root / "etc/gemini-cli");
  std::ofstream(root / "etc/gemini-cli/settings.json") << gemini_before;
  const struct {
    std::string host;
    fs::path file;
    std::string shape;  // a piece of what install writes
    bool file_goes;     // remove deletes the file (a drop-in, or a file install created)
  } cases[] = {
      {"claude", root / "etc/claude-code/managed-settings.d/qz-ostrel-hook.json",
       "{\n  \"hooks\": {\n    \"PreToolUse\"", true},
      {"gemini", root / "etc/gemini-cli/settings.json", "\"BeforeTool\"", false},
      {"qwen", root / "etc/qwen-code/settings.json", "\"PreToolUse\"", false},
      {"codex", root / "etc/codex/hooks.json", "\"timeout\": 30", false},
      {"droid", root / "etc/factory/settings.json", "{\n  \"hooks\": {\n    \"PreToolUse\"", false},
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
        "/usr/bin/qz-ostrel-hook --agent " + c.host + " --endpoint " + socket;
    const ProcessResult installed = home.Run(install);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, "installed: " + c.file.string() + "\n  " + command + "\n");
    EXPECT_NE(FileText(c.file).find(c.shape), std::string::npos) << FileText(c.file);
    EXPECT_NE(FileText(c.file).find(command), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(c.file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(stat(c.file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    const ProcessResult again = home.Run(install);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "already installed, nothing to change: " + c.file.string() + "\n");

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

// The host's own variable names the file of its system layer. Claude Code's
// program names CLAUDE_CODE_MANAGED_SETTINGS_PATH but does not read a folder or
// file it names, so the drop-in stays where Claude Code reads it.
TEST(SetupProcess, SystemScopeFollowsTheHostsVariable) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "opt/bin");
  fs::create_symlink(OSTREL_HOOK_PATH, root / "opt/bin/qz-ostrel-hook");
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

// status says when the user's own file turns the system hook off.
TEST(SetupProcess, StatusSaysWhenTheUserTurnsTheSystemHookOff) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::create_symlink(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  ASSERT_EQ(home.Run({"install", "--host", "qwen", "--scope", "system", "--root", root.string(),
                      "--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"})
                .status,
            0);
  fs::create_directories(home.dir.path() / ".qwen");
  std::ofstream(home.dir.path() / ".qwen/settings.json") << R"({"disableAllHooks": true})";
  const ProcessResult status =
      home.Run({"status", "--host", "qwen", "--root", root.string(), "--verbose"});
  EXPECT_NE(status.out.find("inactive: turned off for this user: " +
                            (home.dir.path() / ".qwen/settings.json").string() +
                            ": \"disableAllHooks\" is true, which turns hooks off (unless the "
                            "system file sets \"disableAllHooks\": false)\n"),
            std::string::npos)
      << status.out;
}

// OpenCode and Kilo load a system plugin only when their system configuration
// names it: install writes the plugin and adds its path to the "plugin" list,
// remove takes both out and gives the configuration its bytes back.
TEST(SetupProcess, SystemPluginIsNamedInTheConfiguration) {
  Home home;
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::create_symlink(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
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
      home.Run({"status", "--host", "opencode", "--root", root.string()})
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
