// SPDX-License-Identifier: Apache-2.0
// The command-line conventions of every program, run as processes: --version,
// -h and --help, and a usage error, each with its exit status and first line.
// The hook alone exits 0 on a usage error, with its one usage line.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "process_runner.h"

namespace {

using ostrel::testing::ProcessResult;
using ostrel::testing::RunProcess;

constexpr std::string_view kHook = OSTREL_HOOK_PATH;
constexpr std::string_view kUrls = OSTREL_URLS_PATH;
constexpr std::string_view kSetup = OSTREL_SETUP_PATH;
constexpr std::string_view kStandIn = OSTREL_STAND_IN_PATH;

enum class Stream { kOut, kErr };

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(Conventions, VersionHelpAndUsageErrors) {
  const std::string version = " " OSTREL_VERSION;
  const struct {
    std::string_view program;
    std::vector<std::string> args;
    int status;
    Stream stream;  // where the first line is; the other stream stays empty
    std::string first_line;
  } cases[] = {
      {kHook, {"--version"}, 0, Stream::kOut, "qz-ostrel-hook" + version + " "},
      {kHook, {"-h"}, 0, Stream::kOut, "usage: qz-ostrel-hook --agent <id> "},
      {kHook, {"--help"}, 0, Stream::kOut, "usage: qz-ostrel-hook --agent <id> "},
      {kHook, {}, 0, Stream::kErr, "usage: qz-ostrel-hook --agent <id> "},
      {kHook, {"--agent", "claude"}, 0, Stream::kErr, "usage: qz-ostrel-hook --agent <id> "},
      {kUrls, {"--version"}, 0, Stream::kOut, "qz-ostrel-urls" + version},
      {kUrls, {"-h"}, 0, Stream::kOut, "usage: qz-ostrel-urls --agent <id> "},
      {kUrls, {"--help"}, 0, Stream::kOut, "usage: qz-ostrel-urls --agent <id> "},
      {kUrls, {}, 2, Stream::kErr, "usage: qz-ostrel-urls --agent <id> "},
      {kSetup, {"--version"}, 0, Stream::kOut, "qz-ostrel-setup" + version},
      {kSetup, {"-h"}, 0, Stream::kOut, "usage: qz-ostrel-setup install "},
      {kSetup, {"--help"}, 0, Stream::kOut, "usage: qz-ostrel-setup install "},
      {kSetup, {"help"}, 0, Stream::kOut, "usage: qz-ostrel-setup install "},
      {kSetup, {"install", "--help"}, 0, Stream::kOut, "usage: qz-ostrel-setup install "},
      {kSetup, {"remove", "-h"}, 0, Stream::kOut, "usage: qz-ostrel-setup remove "},
      {kSetup,
       {"status", "--host", "claude", "-h"},
       0,
       Stream::kOut,
       "usage: qz-ostrel-setup status "},
      {kSetup, {"help", "test"}, 0, Stream::kOut, "usage: qz-ostrel-setup test "},
      {kSetup, {}, 2, Stream::kErr, "qz-ostrel-setup: no command given"},
      {kSetup, {"--verbose"}, 2, Stream::kErr, "qz-ostrel-setup: unknown command \"--verbose\""},
      {kSetup,
       {"install", "--url", "x"},
       2,
       Stream::kErr,
       "qz-ostrel-setup: unknown option \"--url\" for install"},
      {kSetup,
       {"test", "--host", "claude", "--expect", "block"},
       2,
       Stream::kErr,
       "qz-ostrel-setup: unknown outcome \"block\" for --expect (outcomes: allow, deny)"},
      {kStandIn, {"--version"}, 0, Stream::kOut, "qz-ostrel-stand-in-agent" + version},
      {kStandIn, {"-h"}, 0, Stream::kOut, "usage: qz-ostrel-stand-in-agent --socket <path> "},
      {kStandIn, {"--help"}, 0, Stream::kOut, "usage: qz-ostrel-stand-in-agent --socket <path> "},
      {kStandIn,
       {"--socket", "/nonexistent/a.sock"},
       2,
       Stream::kErr,
       "usage: qz-ostrel-stand-in-agent --socket <path> "},
  };
  for (const auto& c : cases) {
    std::string trace(c.program.substr(c.program.rfind('/') + 1));
    for (const std::string& arg : c.args) trace += " " + arg;
    SCOPED_TRACE(trace);
    const ProcessResult result = RunProcess(std::string(c.program), c.args, "");
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    const std::string& shown = c.stream == Stream::kOut ? result.out : result.err;
    const std::string& other = c.stream == Stream::kOut ? result.err : result.out;
    EXPECT_TRUE(FirstLine(shown).starts_with(c.first_line)) << shown;
    EXPECT_EQ(other, "");
  }
}

// The set-up tool's help has a line per command and per option; a command's
// help lists only the options that command takes.
TEST(Conventions, SetupHelpNamesEachCommandAndItsOptions) {
  const std::string help = RunProcess(std::string(kSetup), {"--help"}, "").out;
  for (const std::string_view line :
       {"\n  install  ", "\n  remove  ", "\n  status  ", "\n  test  ", "\n  --host <host>  ",
        "\n  --expect allow|deny  ", "\n  -h, --help  ", "\n  --version  "}) {
    EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
  }
  const std::string install = RunProcess(std::string(kSetup), {"install", "--help"}, "").out;
  EXPECT_NE(install.find("\n  --endpoint <socket-path>  "), std::string::npos) << install;
  EXPECT_EQ(install.find("--url"), std::string::npos) << install;
}

}  // namespace
