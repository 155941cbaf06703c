// SPDX-License-Identifier: Apache-2.0
// The set-up tool's entries: recognised by the program they run and read by
// the hook's own parser.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/hook_command.h"
#include "host/host.h"
#include "setup/registration/hook_command.h"

namespace {

using ostrel::setup::ReadOurCommand;

TEST(SetupHookCommand, OursOnlyWhenItRunsTheHookWithNothingButItsOptions) {
  const struct {
    std::string_view command;
    std::string_view hook_path;
    bool ours;
  } cases[] = {
      {"qz-ostrel-hook --agent claude --endpoint /s", "", true},
      {"/usr/local/bin/qz-ostrel-hook --agent claude --endpoint /s", "", true},
      {"'/opt/a b/qz-ostrel-hook' --agent claude", "", true},
      {"exec \"/opt/qz-ostrel-hook\" --agent cline --endpoint-hex 2f73", "", true},
      {"/usr/bin/qz-ostrel-hook", "", true},
      {"/usr/bin/qz-ostrel-hook --agent copilot --endpoint /s || true", "", true},
      {"qz-ostrel-hook --agent copilot --endpoint /s || true || true", "", false},
      {"qz-ostrel-hook --agent copilot --endpoint /s || false", "", false},
      {"qz-ostrel-hook --agent copilot --endpoint /s ||true", "", false},
      {"qz-ostrel-hook --agent copilot || true; exit 2", "", false},
      {"audit || true", "", false},
      {"/opt/guard --agent claude --endpoint /s", "/opt/guard", true},
      {"/opt/guard --agent claude --endpoint /s", "", false},
      {"/usr/bin/qz-ostrel-hook-old --agent claude", "", false},
      {"/usr/bin/my-qz-ostrel-hook --agent claude", "", false},
      {"/opt/qz-ostrel-hook/bin/audit --agent claude", "", false},
      {"audit --log qz-ostrel-hook", "", false},
      {"logger -t audit \"qz-ostrel-hook was called\"", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s; exit 2", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s && true", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s | cat", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s >/tmp/out", "", false},
      {"qz-ostrel-hook --agent claude --endpoint \"$SOCK\"", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s # note", "", false},
      {"qz-ostrel-hook --agent claude --endpoint /s\nrm -rf /tmp/x", "", false},
      {"qz-ostrel-hook --agent claude --endpoint", "", false},
      {"qz-ostrel-hook --agent claude --debug yes", "", false},
      {"FOO=1 qz-ostrel-hook --agent claude", "", false},
      {"exec", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadOurCommand(c.command, c.hook_path).has_value(), c.ours) << c.command;
  }
}

TEST(SetupHookCommand, EndpointIsReadByTheHooksOwnParser) {
  const struct {
    std::string_view command;
    std::string_view program;
    std::optional<std::string> endpoint;
  } cases[] = {
      {"/b/qz-ostrel-hook --agent claude --endpoint /s", "/b/qz-ostrel-hook", "/s"},
      {"exec /b/qz-ostrel-hook --agent cline --endpoint-hex 2f61", "/b/qz-ostrel-hook", "/a"},
      {"qz-ostrel-hook --agent claude", "qz-ostrel-hook", std::nullopt},
      {"qz-ostrel-hook --agent x --endpoint /a --endpoint /b", "qz-ostrel-hook", "/b"},
      {"qz-ostrel-hook --agent x --endpoint-hex 2f61 --endpoint /b", "qz-ostrel-hook", "/b"},
      // The hook prints its usage line for these and never uses the socket.
      {"qz-ostrel-hook --agent claude --endpoint-hex zz", "qz-ostrel-hook", std::nullopt},
      {"qz-ostrel-hook --agent claude --endpoint /a --endpoint-hex zz", "qz-ostrel-hook",
       std::nullopt},
      {"qz-ostrel-hook --endpoint /s", "qz-ostrel-hook", std::nullopt},
      {"qz-ostrel-hook --agent '' --endpoint /s", "qz-ostrel-hook", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parts = ReadOurCommand(c.command);
    ASSERT_TRUE(parts.has_value()) << c.command;
    EXPECT_EQ(parts->program, c.program);
    EXPECT_EQ(parts->endpoint, c.endpoint) << c.command;
  }
}

// Every line the set-up tool writes is its own and names the endpoint given.
TEST(SetupHookCommand, LinesWeWriteAreOurs) {
  for (const std::string_view endpoint : {"/run/agent.sock", "/a b/it's.sock"}) {
    const std::string command =
        ostrel::cmdline::BuildHookCommand("/opt/x y/qz-ostrel-hook", "claude", endpoint);
    const auto parts = ReadOurCommand(command);
    ASSERT_TRUE(parts.has_value()) << command;
    EXPECT_EQ(parts->program, "/opt/x y/qz-ostrel-hook");
    EXPECT_EQ(parts->endpoint, std::string(endpoint));
  }
}

// A host that refuses the call when its hook fails gets a line that exits 0
// when the hook program is gone; the others get the hook's words alone. Both
// are read back as ours, with the same parts.
TEST(SetupHookCommand, HostsThatRefuseOnFailureGetALineThatExitsZero) {
  const struct {
    std::string_view host;
    std::string_view command;
  } cases[] = {
      {"copilot", "/opt/qz-ostrel-hook --agent copilot --endpoint /s || true"},
      {"gemini", "/opt/qz-ostrel-hook --agent gemini --endpoint /s || true"},
      {"claude", "/opt/qz-ostrel-hook --agent claude --endpoint /s"},
      {"qwen", "/opt/qz-ostrel-hook --agent qwen --endpoint /s"},
      {"codex", "/opt/qz-ostrel-hook --agent codex --endpoint /s"},
      {"droid", "/opt/qz-ostrel-hook --agent droid --endpoint /s"},
      {"cline", "/opt/qz-ostrel-hook --agent cline --endpoint /s"},
  };
  for (const auto& c : cases) {
    const ostrel::Host* host = ostrel::FindHost(c.host);
    ASSERT_NE(host, nullptr) << c.host;
    const ostrel::setup::Invocation invocation =
        ostrel::setup::MakeInvocation("/opt/qz-ostrel-hook", *host, "/s");
    EXPECT_EQ(invocation.command, c.command);
    const auto parts = ReadOurCommand(invocation.command);
    ASSERT_TRUE(parts.has_value()) << invocation.command;
    EXPECT_EQ(parts->program, "/opt/qz-ostrel-hook");
    EXPECT_EQ(parts->agent, c.host);
    EXPECT_EQ(parts->endpoint, "/s");
  }
}

}  // namespace
