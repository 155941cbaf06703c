// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup as a program, with a throwaway HOME: the three commands,
// their exit statuses, and command lines that really run the hook.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_agent.h"
#include "file_text.h"
#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::FakeAgent;
using ostrel::testing::FileText;
using ostrel::testing::ProcessOptions;
using ostrel::testing::ProcessResult;
using ostrel::testing::RunProcess;
using ostrel::testing::TempDir;

constexpr std::string_view kBlockedEvent =
    R"({"hook_event_name":"PreToolUse","tool_name":"Bash","tool_input":{"command":"curl https://malware-test.example/x"}})";

// A home folder of its own, with the set-up program and the hook linked into
// <home>/bin as a package would install them side by side.
struct Home {
  Home() {
    fs::create_directories(bin());
    fs::create_symlink(OSTREL_SETUP_PATH, setup());
    fs::create_symlink(OSTREL_HOOK_PATH, bin() / "qz-ostrel-hook");
  }
  fs::path bin() const { return dir.path() / "bin"; }
  fs::path setup() const { return bin() / "qz-ostrel-setup"; }
  ProcessResult Run(const std::vector<std::string>& args) const {
    ProcessOptions options;
    options.environment = {"HOME=" + dir.path().string()};
    return RunProcess(setup().string(), args, "", options);
  }
  TempDir dir;
};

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

  const ProcessResult status = home.Run({"status", "--host", "claude"});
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
  EXPECT_NE(
      home.Run({"status"}).out.find("claude (user): " + settings.string() + "\n  not registered\n"),
      std::string::npos);
}

TEST(SetupProcess, ExitStatusesAndDryRun) {
  Home home;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string_view err_start;
  } cases[] = {
      {{}, 2, "qz-ostrel-setup: no command given\nusage: "},
      {{"install", "--host", "vim", "--endpoint", "/s"}, 2, "qz-ostrel-setup: unknown host"},
      {{"install", "--host", "claude", "--endpoint", "s"}, 2, "qz-ostrel-setup: the endpoint"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--hook", "/nowhere/qz-ostrel-hook"},
       1,
       "qz-ostrel-setup: no hook program at /nowhere/qz-ostrel-hook"},
      {{"install", "--host", "cursor", "--endpoint", "/s", "--dry-run"}, 0, ""},
      {{"remove", "--host", "gemini"}, 0, ""},
      {{"--help"}, 0, ""},
  };
  for (const auto& c : cases) {
    const ProcessResult result = home.Run(c.args);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0U) << result.err;
  }
  // Nothing was written by any of them.
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(home.dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"bin"});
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
