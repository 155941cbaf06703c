// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup as a program for the hosts that load a plugin (OpenCode,
// Kilo and pi), with a throwaway HOME: the plugin file installed, reported
// and removed, a file that is not ours, and paths of any bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
