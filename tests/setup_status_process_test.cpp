// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup status and test as programs, with a throwaway HOME and the
// stand-in agent: the table, the JSON document, the exit statuses, and the
// registered hook run as its host runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "file_text.h"
#include "nobody.h"
#include "setup/files/tree_path.h"
#include "setup/status/endpoint_probe.h"
#include "setup_home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ostrel::testing::FileText;
using ostrel::testing::Home;
using ostrel::testing::kNobody;
using ostrel::testing::ProcessResult;

constexpr std::string_view kBlockedUrl = "https://malware-test.example/x";

// The stand-in agent on a socket, blocking kBlockedUrl's host, until Stop.
class StandIn {
 public:
  explicit StandIn(const fs::path& folder)
      : socket_((folder / "agent.sock").string()), blocklist_(folder / "blocklist.txt") {
    std::ofstream(blocklist_) << "malware-test.example\n";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string program = OSTREL_STAND_IN_PATH;
    const std::string blocklist = blocklist_.string();
    std::vector<char*> argv = {
        const_cast<char*>(program.c_str()), const_cast<char*>("--socket"),        socket_.data(),
        const_cast<char*>("--blocklist"),   const_cast<char*>(blocklist.c_str()), nullptr};
    posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ostrel::setup::ProbeEndpoint(socket_).empty() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~StandIn() { Stop(); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& socket() const { return socket_; }

 private:
  std::string socket_;
  fs::path blocklist_;
  pid_t pid_ = -1;
};

// A home with an empty project folder, so that no project file of the
// folder the tests run in is read.
struct StatusHome : Home {
  StatusHome() { fs::create_directories(project()); }
  fs::path project() const { return dir.path() / "project"; }
  ProcessResult Status(std::vector<std::string> args = {}) const {
    args.insert(args.begin(), "status");
    args.insert(args.end(), {"--project-dir", project().string()});
    return Run(args);
  }
  ProcessResult Install(const std::string& host, const std::string& socket,
                        std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"install", "--host", host, "--endpoint", socket};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
};

TEST(SetupStatus, TableForProtectedAndUnprotectedHomes) {
  const struct {
    std::string name;
    std::vector<std::string> folders;  // made under HOME
    std::vector<std::string> hosts;    // installed
    std::string table;
  } cases[] = {
      {"protected",
       {".claude", ".gemini", ".config/opencode"},
       {"claude", "opencode"},
       "claude (user)    ~/.claude/settings.json                       active\n"
       "opencode (user)  ~/.config/opencode/plugins/qz-ostrel-hook.js  active\n"
       "protected: claude (user), opencode (user); not protected: gemini\n"},
      {"unprotected",
       {".gemini", ".codex", ".config/kilo", ".config/other"},
       {},
       "nothing registered; not protected: gemini, codex, kilo\n"},
      {"bare", {}, {}, "nothing registered; no agent host is set up for this user\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusHome home;
    StandIn agent(home.dir.path());
    for (const std::string& folder : c.folders) fs::create_directories(home.dir.path() / folder);
    for (const std::string& host : c.hosts) {
      ASSERT_EQ(home.Install(host, agent.socket()).status, 0);
    }
    const ProcessResult status = home.Status();
    EXPECT_EQ(status.out, c.table);
    EXPECT_EQ(status.status, 0) << status.err;
  }
}

// What each kind of trouble makes of the table line and the exit status.
TEST(SetupStatus, ExitStatuses) {
  enum class Trouble { kNone, kAgentStopped, kHookMissing, kHooksOff };
  const struct {
    std::string name;
    Trouble trouble;
    std::vector<std::string> args;
    int status;
    std::string line;  // the start of the table's first line
  } cases[] = {
      {"all active", Trouble::kNone, {}, 0, "claude (user)  ~/.claude/settings.json  active\n"},
      {"agent stopped",
       Trouble::kAgentStopped,
       {},
       1,
       "claude (user)  ~/.claude/settings.json  agent not listening: "},
      {"hook missing",
       Trouble::kHookMissing,
       {},
       1,
       "claude (user)  ~/.claude/settings.json  hook missing: "},
      {"hooks switched off",
       Trouble::kHooksOff,
       {},
       1,
       "claude (user)  ~/.claude/settings.json  inactive: "},
      {"host not registered", Trouble::kNone, {"--host", "gemini"}, 1, "nothing registered"},
      {"registered host", Trouble::kNone, {"--host", "claude"}, 0, "claude (user)"},
      {"usage error", Trouble::kNone, {"--json", "--verbose"}, 2, ""},
      {"unknown option", Trouble::kNone, {"--dry-run"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusHome home;
    StandIn agent(home.dir.path());
    const fs::path hook = home.dir.path() / "hook" / "qz-ostrel-hook";
    fs::create_directories(hook.parent_path());
    fs::copy_file(OSTREL_HOOK_PATH, hook);
    ASSERT_EQ(home.Install("claude", agent.socket(), {"--hook", hook.string()}).status, 0);
    const fs::path settings = home.dir.path() / ".claude/settings.json";
    switch (c.trouble) {
      case Trouble::kNone:
        break;
      case Trouble::kAgentStopped:
        agent.Stop();
        break;
      case Trouble::kHookMissing:
        fs::remove(hook);
        break;
      case Trouble::kHooksOff: {
        nlohmann::json settings_json = nlohmann::json::parse(std::ifstream(settings));
        settings_json["disableAllHooks"] = true;
        std::ofstream(settings) << settings_json.dump();
        break;
      }
    }
    const ProcessResult status = home.Status(c.args);
    EXPECT_EQ(status.status, c.status) << status.out << status.err;
    EXPECT_EQ(status.out.rfind(c.line, 0), 0U) << status.out;
  }
}

TEST(SetupStatus, JsonHoldsTheFacts) {
  StatusHome home;
  StandIn agent(home.dir.path());
  ASSERT_EQ(home.Install("claude", agent.socket()).status, 0);
  fs::create_directories(home.dir.path() / ".gemini");
  const ProcessResult status = home.Status({"--json"});
  EXPECT_EQ(status.status, 0);
  const nlohmann::json report = nlohmann::json::parse(status.out);
  EXPECT_EQ(report["version"], 1);
  EXPECT_EQ(report["exit_status"], 0);
  EXPECT_EQ(report["protected"], nlohmann::json::parse(R"([{"host":"claude","scope":"user"}])"));
  EXPECT_EQ(report["not_protected"], nlohmann::json::parse(R"(["gemini"])"));
  const std::string hook = (home.bin() / "qz-ostrel-hook").string();
  const nlohmann::json claude = {
      {"host", "claude"},
      {"scope", "user"},
      {"file", (home.dir.path() / ".claude/settings.json").string()},
      {"state", "active"},
      {"reason", ""},
      {"command", hook + " --agent claude --endpoint " + agent.socket()},
      {"hook", hook},
      {"hook_present", true},
      {"endpoint", agent.socket()},
      {"agent_reachable", true},
      {"checked_for", {getpwuid(geteuid())->pw_name}},
      {"locks", nlohmann::json::array()},
  };
  EXPECT_EQ(report["entries"][0], claude);
  // Every scope of every host is there, the unregistered ones too.
  const auto& entries = report["entries"];
  const auto at = std::find_if(entries.begin(), entries.end(), [](const nlohmann::json& entry) {
    return entry["host"] == "gemini" && entry["scope"] == "user";
  });
  ASSERT_NE(at, entries.end());
  const nlohmann::json& gemini = *at;
  EXPECT_EQ(gemini["state"], "not registered");
  EXPECT_EQ(gemini["command"], nullptr);
  EXPECT_EQ(gemini["agent_reachable"], nullptr);
}

// A HOME whose path is not UTF-8 gives a document all the same.
TEST(SetupStatus, JsonToleratesPathsThatAreNotUtf8) {
  StatusHome home;
  const fs::path odd = home.dir.path() / "caf\xe9";
  fs::create_directories(odd / ".claude");
  const ProcessResult status = home.Run(
      {"status", "--json", "--project-dir", home.project().string()}, {"HOME=" + odd.string()});
  EXPECT_EQ(status.status, 0) << status.err;
  const nlohmann::json report = nlohmann::json::parse(status.out);
  const std::string file = report["entries"][0]["file"];
  EXPECT_NE(file.find("caf\xef\xbf\xbd/.claude/settings.json"), std::string::npos) << file;
}

// `test` runs the registered command line as the host does and tells whether
// the agent answered; the blocked address is denied for every host's event.
TEST(SetupStatus, TestRunsTheRegisteredHook) {
  const struct {
    std::string host;
    std::vector<std::string> args;
    bool stop_agent;
    int status;
    std::string answer;
    std::string runs;
  } cases[] = {
      {"claude", {}, false, 0, "agent answered: yes, the call is allowed", "runs: bash -c "},
      {"claude",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: bash -c "},
      {"claude", {}, true, 1, "agent answered: no", "runs: bash -c "},
      {"copilot",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: bash -c "},
      {"gemini",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: bash -c "},
      {"codex",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: sh -c "},
      {"cline",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: the script "},
      {"pi",
       {"--url", std::string(kBlockedUrl)},
       false,
       0,
       "agent answered: yes, the call is denied",
       "runs: as the plugin runs it, without a shell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + (c.args.empty() ? "" : " " + c.args.back()));
    StatusHome home;
    StandIn agent(home.dir.path());
    ASSERT_EQ(home.Install(c.host, agent.socket()).status, 0);
    if (c.stop_agent) agent.Stop();
    std::vector<std::string> args = {"test", "--host", c.host};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult ran = home.Run(args);
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("\n  hook started: yes\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("\n  " + c.answer + "\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("\n  " + c.runs), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("\n  time: "), std::string::npos) << ran.out;
  }
}

TEST(SetupStatus, TestRefusesWithoutARegistration) {
  StatusHome home;
  fs::create_directories(home.dir.path() / ".qwen/settings.json");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err_start;
  } cases[] = {
      {{"test", "--host", "gemini"},
       1,
       "qz-ostrel-setup: gemini has no registration of qz-ostrel-hook"},
      {{"test", "--host", "claude", "--scope", "project", "--project-dir", home.project().string()},
       1,
       "qz-ostrel-setup: claude has no registration of qz-ostrel-hook in the project scope"},
      {{"test"}, 2, "qz-ostrel-setup: --host is required"},
      // A file that status refuses gets status's reason, not "no registration".
      {{"test", "--host", "qwen"},
       1,
       "qz-ostrel-setup: file refused: qwen (user): " +
           (home.dir.path() / ".qwen/settings.json").string() + ": not a regular file"},
      {{"test", "--host", "codex", "--scope", "project"}, 2, "qz-ostrel-setup: codex reads hooks"},
  };
  for (const auto& c : cases) {
    const ProcessResult ran = home.Run(c.args);
    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.err.rfind(c.err_start, 0), 0U) << ran.err;
  }
}

// Root never runs a user's program as root: test acts as the owner of the
// project folder, and refuses when the folder is root's but what it runs is
// not.
TEST(SetupStatus, TestRunByRootRunsNoUsersProgramAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the project to another user";
  const struct {
    std::string name;
    bool project_theirs;   // the project folder belongs to nobody
    bool settings_theirs;  // its .claude folder belongs to nobody
    std::string outcome;   // "ran as <uid>", or the start of the refusal
  } cases[] = {
      {"their project", true, true, "ran as " + std::to_string(kNobody)},
      {"root's project, their settings", false, true,
       "qz-ostrel-setup: root runs no program that another user can change, and "},
      {"root's project, their hook", false, false,
       "qz-ostrel-setup: root runs no program that another user can change, and "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusHome home;
    chmod(home.dir.path().c_str(), 0755);
    const fs::path project = home.project();
    fs::create_directories(project / ".claude");
    fs::create_directories(project / "bin");
    const fs::path hook = project / "bin/qz-ostrel-hook";
    std::ofstream(hook) << "#!/bin/sh\nid -u > " << (project / "bin/ran-as").string() << "\n";
    chmod(hook.c_str(), 0755);
    std::ofstream(project / ".claude/settings.json")
        << R"({"hooks": {"PreToolUse": [{"matcher": "*", "hooks": [{"type": "command", )"
        << R"("command": ")" << hook.string() << R"( --agent claude --endpoint /run/a.sock"}]}]}})";
    std::vector<fs::path> theirs = {project / "bin", hook};
    if (c.project_theirs) theirs.push_back(project);
    if (c.settings_theirs) theirs.push_back(project / ".claude");
    for (const fs::path& path : theirs) ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    const ProcessResult ran = home.Run(
        {"test", "--host", "claude", "--scope", "project", "--project-dir", project.string()});
    if (c.outcome.starts_with("ran as ")) {
      EXPECT_EQ(FileText(project / "bin/ran-as"), c.outcome.substr(7) + "\n") << ran.out << ran.err;
    } else {
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.err.rfind(c.outcome, 0), 0U) << ran.err;
      EXPECT_FALSE(fs::exists(project / "bin/ran-as"));
    }
  }
}

// A hook that writes more than test keeps, or exits leaving a child that
// holds its output: test keeps the first bytes, kills what is left, and does
// not count either as an answer.
TEST(SetupStatus, TestBoundsWhatTheHookLeaves) {
  const struct {
    std::string script;
    std::string says;
  } cases[] = {
      {"head -c 70000 /dev/zero | tr '\\0' y",
       "  standard output: (cut after the first 65536 bytes)\n"},
      {"sleep 60 & exit 0", "  processes it left running: killed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    StatusHome home;
    const fs::path hook = home.dir.path() / "fake/qz-ostrel-hook";
    fs::create_directories(hook.parent_path());
    std::ofstream(hook) << "#!/bin/sh\n" << c.script << "\n";
    chmod(hook.c_str(), 0755);
    fs::create_directories(home.dir.path() / ".claude");
    std::ofstream(home.dir.path() / ".claude/settings.json")
        << R"({"hooks": {"PreToolUse": [{"matcher": "*", "hooks": [{"type": "command", )"
        << R"("command": ")" << hook.string() << R"( --agent claude --endpoint /run/a.sock"}]}]}})";
    const ProcessResult ran = home.Run({"test", "--host", "claude", "--scope", "user"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.out.find(c.says), std::string::npos) << ran.out.substr(0, 2000);
    EXPECT_NE(ran.out.find("\n  agent answered: no\n"), std::string::npos);
    EXPECT_LT(ran.out.size(), 200000U);
  }
}

// Run by root, status judges a system registration as an ordinary user
// meets it: a socket only root may connect to, or a hook only root may run,
// protects no user. The system file must lie where only root writes, so the
// test puts it beside the built programs when only root writes there.
TEST(SetupStatus, SystemRegistrationIsJudgedForTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to look as another user";
  const fs::path system =
      fs::path(OSTREL_SETUP_PATH).parent_path() / ("system-test-" + std::to_string(getpid()));
  if (!ostrel::setup::ResolveInTree({}, system.parent_path(), ostrel::setup::Control::kRootOnly)
           .problem.empty()) {
    GTEST_SKIP() << "needs a folder that only root can write: " << system.parent_path();
  }
  fs::create_directories(system);
  const fs::path root_only_hook = system / "private/qz-ostrel-hook";
  fs::create_directories(root_only_hook.parent_path());
  fs::copy_file(OSTREL_HOOK_PATH, root_only_hook);
  chmod(root_only_hook.c_str(), 0700);
  const struct {
    std::string name;
    fs::path hook;
    mode_t socket_mode;
    std::string state;
  } cases[] = {
      {"open to all", OSTREL_HOOK_PATH, 0666, "  state: active\n"},
      {"socket for root only", OSTREL_HOOK_PATH, 0600,
       "  state: registered but inactive: the agent refuses nobody: Permission denied\n"},
      {"hook for root only", root_only_hook, 0666,
       "  state: hook missing: " + root_only_hook.string() +
           ": not an executable file for "
           "nobody\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusHome home;
    chmod(home.dir.path().c_str(), 0755);
    StandIn agent(home.dir.path());
    chmod(agent.socket().c_str(), c.socket_mode);
    const fs::path file = system / "settings.json";
    std::ofstream(file) << R"({"hooks": {"BeforeTool": [{"matcher": "*", "hooks": [{"type": )"
                        << R"("command", "command": ")" << c.hook.string()
                        << " --agent gemini --endpoint " << agent.socket() << R"("}]}]}})";
    const std::string variable = "GEMINI_CLI_SYSTEM_SETTINGS_PATH=" + file.string();
    const ProcessResult status = home.Run({"status", "--host", "gemini", "--verbose"}, {variable});
    EXPECT_NE(status.out.find(c.state), std::string::npos) << status.out;
    const ProcessResult json = home.Run({"status", "--host", "gemini", "--json"}, {variable});
    const nlohmann::json entries = nlohmann::json::parse(json.out)["entries"];
    ASSERT_EQ(entries.back()["scope"], "system");
    EXPECT_EQ(entries.back()["checked_for"], nlohmann::json::array({"nobody"}));
  }
  fs::remove_all(system);
}

// An entry whose --agent names another host leaves the host's calls unread:
// status calls it inactive, and test says so even when the agent answers.
TEST(SetupStatus, AnotherHostsAgentIdIsInactive) {
  StatusHome home;
  StandIn agent(home.dir.path());
  fs::create_directories(home.dir.path() / ".claude");
  std::ofstream(home.dir.path() / ".claude/settings.json")
      << R"({"hooks": {"PreToolUse": [{"matcher": "*", "hooks": [{"type": "command", )"
      << R"("command": ")" << (home.bin() / "qz-ostrel-hook").string()
      << " --agent cursor --endpoint " << agent.socket() << R"("}]}]}})";
  const std::string reason =
      "the command line says --agent cursor, not claude: install again to mend it";
  const ProcessResult status = home.Status({"--host", "claude", "--verbose"});
  EXPECT_EQ(status.status, 1);
  EXPECT_NE(status.out.find("  state: registered but inactive: " + reason + "\n"),
            std::string::npos)
      << status.out;
  const ProcessResult ran = home.Run({"test", "--host", "claude"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("\n  registered but inactive: " + reason + "\n"), std::string::npos)
      << ran.out;
}

// A switch in the project's files or the environment turns an active
// registration inactive, saying which and where, in every report; a value
// that turns nothing off leaves it active.
TEST(SetupStatus, SwitchesInFilesAndTheEnvironmentMakeItInactive) {
  const struct {
    std::string name;
    std::string host;
    std::string env_file;  // the project's .env
    std::string variable;  // NAME=value in status's environment
    std::string reason;    // "" for active
  } cases[] = {
      {"the project's .env", "gemini", "GEMINI_CLI_TRUST_WORKSPACE=false\n", "",
       "GEMINI_CLI_TRUST_WORKSPACE=false in ~/project/.env"},
      {"the environment", "opencode", "", "OPENCODE_PURE=1", "OPENCODE_PURE=1 in the environment"},
      {"a value that turns nothing off", "gemini", "GEMINI_CLI_TRUST_WORKSPACE=true\n",
       "QWEN_CODE_SIMPLE=1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StatusHome home;
    StandIn agent(home.dir.path());
    ASSERT_EQ(home.Install(c.host, agent.socket()).status, 0);
    if (!c.env_file.empty()) std::ofstream(home.project() / ".env") << c.env_file;
    const std::string& reason = c.reason;
    const std::vector<std::string> environment =
        c.variable.empty() ? std::vector<std::string>() : std::vector<std::string>{c.variable};
    const std::vector<std::string> args = {"status", "--host", c.host, "--project-dir",
                                           home.project().string()};
    const ProcessResult table = home.Run(args, environment);
    const std::string state = reason.empty() ? "active" : "inactive: " + reason;
    EXPECT_NE(table.out.find("  " + state + "\n"), std::string::npos) << table.out;
    EXPECT_EQ(table.status, reason.empty() ? 0 : 1);
    std::vector<std::string> json_args = args;
    json_args.push_back("--json");
    const nlohmann::json json = nlohmann::json::parse(home.Run(json_args, environment).out);
    EXPECT_EQ(json["entries"][0]["state"], reason.empty() ? "active" : "inactive");
    EXPECT_EQ(json["entries"][0]["reason"], reason);
  }
}

}  // namespace

// Run from the home folder, the project's file of a host whose project file
// sits where its user file does is the same file: one row, under the user.
TEST(SetupStatus, FromTheHomeFolderEachFileIsOneRow) {
  StatusHome home;
  StandIn agent(home.dir.path());
  ASSERT_EQ(home.Install("claude", agent.socket()).status, 0);
  const ProcessResult status = home.Run({"status", "--project-dir", home.dir.path().string()});
  EXPECT_EQ(status.status, 0) << status.out;
  EXPECT_NE(status.out.find("claude (user)  ~/.claude/settings.json  active\n"), std::string::npos)
      << status.out;
  EXPECT_EQ(status.out.find("claude (project)"), std::string::npos) << status.out;
  const ProcessResult json =
      home.Run({"status", "--json", "--project-dir", home.dir.path().string()});
  const nlohmann::json document = nlohmann::json::parse(json.out);
  const auto project = std::count_if(
      document["entries"].begin(), document["entries"].end(), [](const nlohmann::json& entry) {
        return entry["host"] == "claude" && entry["scope"] == "project";
      });
  EXPECT_EQ(project, 0) << json.out;
}

// install writes the registration whether or not an agent listens, and ends
// with a warning line when none does.
TEST(SetupStatus, InstallWarnsWhenNoAgentListens) {
  StatusHome home;
  const std::string absent = (home.dir.path() / "none.sock").string();
  const ProcessResult unheard = home.Install("claude", absent);
  EXPECT_EQ(unheard.status, 0) << unheard.err;
  EXPECT_TRUE(unheard.out.starts_with("installed: ")) << unheard.out;
  EXPECT_TRUE(unheard.err.starts_with("qz-ostrel-setup: warning: nothing accepts connections at " +
                                      absent + " ("))
      << unheard.err;
  EXPECT_NE(unheard.err.find("--endpoint"), std::string::npos) << unheard.err;
  EXPECT_EQ(std::count(unheard.err.begin(), unheard.err.end(), '\n'), 1) << unheard.err;

  StandIn agent(home.dir.path());
  const ProcessResult heard = home.Install("gemini", agent.socket());
  EXPECT_EQ(heard.status, 0) << heard.err;
  EXPECT_EQ(heard.err, "");
}

// test --expect: exit 1 when the agent answered but the call went the other
// way, with a line that says so.
TEST(SetupStatus, TestExpectsAnOutcome) {
  StatusHome home;
  StandIn agent(home.dir.path());
  ASSERT_EQ(home.Install("claude", agent.socket()).status, 0);
  const struct {
    std::string url;
    std::string expect;
    int status;
    std::string line;  // "" for no expectation line
  } cases[] = {
      {std::string(kBlockedUrl), "deny", 0, ""},
      {std::string(kBlockedUrl), "allow", 1, "expected: allowed, but the call is denied"},
      {"https://example.com", "allow", 0, ""},
      {"https://example.com", "deny", 1, "expected: denied, but the call is allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.expect);
    const ProcessResult ran =
        home.Run({"test", "--host", "claude", "--url", c.url, "--expect", c.expect});
    EXPECT_EQ(ran.status, c.status) << ran.out << ran.err;
    EXPECT_EQ(ran.out.find("expected: ") != std::string::npos, !c.line.empty()) << ran.out;
    if (!c.line.empty()) {
      EXPECT_NE(ran.out.find("\n  " + c.line + "\n"), std::string::npos) << ran.out;
    }
  }
}
