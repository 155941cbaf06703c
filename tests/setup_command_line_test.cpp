// SPDX-License-Identifier: Apache-2.0
// The set-up program's command line: what is accepted and what is a usage error.

#include <gtest/gtest.h>
#include <sys/un.h>

#include <string>
#include <string_view>
#include <vector>

#include "setup/command_line.h"

namespace {

using ostrel::setup::Command;
using ostrel::setup::ParseCommandLine;
using ostrel::setup::Scope;

ostrel::setup::ParsedCommandLine Parse(std::vector<std::string> args) {
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  return ParseCommandLine(pointers);
}

TEST(SetupCommandLine, AcceptsEachCommandsOptions) {
  const auto install = Parse({"install", "--host", "gemini", "--endpoint", "/s", "--scope",
                              "project", "--project-dir", "p", "--hook", "h", "--dry-run"});
  ASSERT_TRUE(install.options.has_value()) << install.problem;
  EXPECT_EQ(install.options->command, Command::kInstall);
  EXPECT_EQ(install.options->host, "gemini");
  EXPECT_EQ(install.options->endpoint, "/s");
  EXPECT_EQ(install.options->scope, Scope::kProject);
  EXPECT_EQ(install.options->project_dir, "p");
  EXPECT_EQ(install.options->hook, "h");
  EXPECT_TRUE(install.options->dry_run);
  EXPECT_TRUE(install.options->lock);
  const auto unlocked = Parse({"install", "--host", "all", "--endpoint", "/s", "--scope", "system",
                               "--root", "/image", "--no-lock"});
  ASSERT_TRUE(unlocked.options.has_value()) << unlocked.problem;
  EXPECT_FALSE(unlocked.options->lock);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"remove", "--host", "cline"},
           {"remove", "--host", "cursor", "--scope", "user", "--dry-run"},
           {"status"},
           {"status", "--host", "droid", "--project-dir", "/p"},
           {"status", "--as-user", "root,nobody"},
           {"test", "--host", "gemini", "--scope", "system", "--as-user", "nobody"},
           {"--help"},
       }) {
    EXPECT_TRUE(Parse(args).options.has_value()) << args[0] << " " << Parse(args).problem;
  }
}

// A socket address holds sun_path's size less the terminating NUL.
constexpr std::size_t kSunPath = sizeof(sockaddr_un::sun_path);

TEST(SetupCommandLine, AnEndpointTheHookCanReachIsAccepted) {
  for (const std::string& endpoint : {
           "/" + std::string(kSunPath - 2, 'a'),              // fills the address
           "/" + std::string(kSunPath, 'd') + "/agent.sock",  // reached from its folder
           "/run/" + std::string(kSunPath - 1, 'a'),          // the longest name
       }) {
    const auto parsed = Parse({"install", "--host", "claude", "--endpoint", endpoint});
    EXPECT_TRUE(parsed.options.has_value()) << endpoint.size() << ": " << parsed.problem;
  }
}

TEST(SetupCommandLine, UsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> args;
    std::string_view problem;
  } cases[] = {
      {{}, "no command given"},
      {{"instal"}, "unknown command \"instal\""},
      {{"install", "--endpoint", "/s"}, "--host is required"},
      {{"install", "--host", "claude"}, "--endpoint is required"},
      {{"install", "--host", "vim", "--endpoint", "/s"}, "unknown host \"vim\""},
      {{"install", "--host", "Claude", "--endpoint", "/s"}, "unknown host \"Claude\""},
      {{"install", "--host", "claude", "--endpoint", "run/a.sock"}, "must be an absolute"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--scope", "machine"},
       "unknown scope \"machine\" (scopes: user, project, system)"},
      {{"install", "--host", "pi", "--endpoint", "/s", "--scope", "system"},
       "pi has no system-wide settings that qz-ostrel-setup can write (hosts with them: "},
      {{"install", "--host", "claude", "--endpoint", "/s", "--root", "/image"},
       "--root applies to --scope system"},
      {{"remove", "--host", "claude", "--scope", "system", "--root", ""},
       "the root folder is empty"},
      {{"install", "--host", "gemini", "--endpoint", "/s", "--no-lock"},
       "--no-lock applies to --scope system"},
      {{"install", "--host", "all", "--endpoint", "/s", "--scope", "project", "--no-lock"},
       "--no-lock applies to --scope system"},
      {{"remove", "--host", "gemini", "--scope", "system", "--no-lock"},
       "unknown option \"--no-lock\" for remove"},
      {{"install", "--host", "claude", "--endpoint"}, "--endpoint needs a value"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--verbose"},
       "unknown option \"--verbose\""},
      {{"install", "--host", "claude", "--endpoint", "/s", "--project-dir", "p"},
       "--project-dir applies to --scope project"},
      {{"install", "--host", "codex", "--endpoint", "/s", "--scope", "project"},
       "codex reads hooks only from the user's folder"},
      {{"remove", "--host", "claude", "--endpoint", "/s"}, "unknown option \"--endpoint\""},
      {{"status", "--dry-run"}, "unknown option \"--dry-run\""},
      {{"install", "--host", "claude", "--host", "cursor", "--endpoint", "/s"},
       "--host is given twice"},
      {{"remove", "--host", "claude", "--dry-run", "--dry-run"}, "--dry-run is given twice"},
      {{"status", "--as-user", "root,"}, "--as-user needs user names, separated by commas"},
      {{"status", "--as-user", "no-such-user-here"}, "there is no user named no-such-user-here"},
      {{"install", "--host", "claude", "--endpoint", "/s", "--as-user", "root"},
       "unknown option \"--as-user\""},
      {{"install", "--host", "claude", "--endpoint", "/run/" + std::string(kSunPath, 'a')},
       "the hook could not reach the endpoint: the socket's file name is longer"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.args);
    EXPECT_FALSE(parsed.options.has_value()) << c.problem;
    EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
  }
}

}  // namespace
