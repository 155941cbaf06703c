// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup as a program, with a throwaway HOME: the three commands,
// their exit statuses, root acting as the folder's owner, and command lines
// that really run the hook (the plugin hosts and the system scope have files
// of their own).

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
#include "nobody.h"
#include "process_runner.h"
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
       "qz-ostrel-setup: the project folder " + missing_project +
           " does not exist: give a folder with --project-dir\n"},
      {{"status", "--project-dir", missing_project},
       1,
       "qz-ostrel-setup: the project folder " + missing_project +
           " does not exist: give a folder with --project-dir\n"},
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
using ostrel::testing::kNobody;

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
