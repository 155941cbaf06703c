// SPDX-License-Identifier: Apache-2.0
// The hook's command line: written so that a shell hands the hook exactly the
// path and endpoint given, and recognised again by the program's name.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "protocol/hex_decode.h"
#include "setup/hook_command.h"

namespace {

using ostrel::setup::BuildHookCommand;
using ostrel::setup::ReadOurCommand;
using ostrel::setup::SplitShellWords;

using Words = std::vector<std::string>;

TEST(SetupHookCommand, SafePathsAreWrittenAsThey) {
  EXPECT_EQ(BuildHookCommand("/usr/bin/qz-ostrel-hook", "claude", "/run/q/agent-1.sock"),
            "/usr/bin/qz-ostrel-hook --agent claude --endpoint /run/q/agent-1.sock");
}

TEST(SetupHookCommand, AwkwardEndpointsGoInHexAndAwkwardHookPathsInQuotes) {
  const struct {
    std::string_view hook;
    std::string_view endpoint;
  } cases[] = {
      {"/usr/bin/qz-ostrel-hook", "/Users/me/Library/Application Support/Quorlix/agent.sock"},
      {"/opt/it's here/qz-ostrel-hook", "/tmp/$HOME;`x`\"'\\*?~#&|<>(){}[]!"},
      {"/opt/a b/qz-ostrel-hook", "/tmp/\xff\xfe\n\t.sock"},
  };
  for (const auto& c : cases) {
    const std::string command = BuildHookCommand(c.hook, "cursor", c.endpoint);
    EXPECT_NE(command.find("--endpoint-hex "), std::string::npos) << command;
    const auto words = SplitShellWords(command);
    ASSERT_TRUE(words.has_value()) << command;
    ASSERT_EQ(words->size(), 5U) << command;
    EXPECT_EQ((*words)[0], c.hook);
    EXPECT_EQ((*words)[2], "cursor");
    EXPECT_EQ(ostrel::protocol::HexDecode((*words)[4]), std::string(c.endpoint));
    const auto parts = ReadOurCommand(command);
    ASSERT_TRUE(parts.has_value()) << command;
    EXPECT_EQ(parts->program, c.hook);
    EXPECT_EQ(parts->endpoint, std::string(c.endpoint));
  }
}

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

TEST(SetupHookCommand, SplitsWordsAsAShellDoes) {
  const struct {
    std::string_view command;
    std::optional<Words> words;
  } cases[] = {
      {"  a  b\tc ", Words{"a", "b", "c"}},
      {"'a b'c \"d e\" f\\ g", Words{"a bc", "d e", "f g"}},
      {"'it'\\''s'", Words{"it's"}},
      {"\"a\\\"b\"", Words{"a\"b"}},
      {"''", Words{""}},
      {"\"a\\b\"", Words{"a\\b"}},
      {"'a;b' \"c|d\" e\\;f", Words{"a;b", "c|d", "e;f"}},
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
      {"a;b", std::nullopt},
      {"a \"$b\"", std::nullopt},
      {"a\nb", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitShellWords(c.command), c.words) << c.command;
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
      {"qz-ostrel-hook --endpoint /a --endpoint /b", "qz-ostrel-hook", "/b"},
      {"qz-ostrel-hook --agent claude --endpoint-hex zz", "qz-ostrel-hook", ""},
  };
  for (const auto& c : cases) {
    const auto parts = ReadOurCommand(c.command);
    ASSERT_TRUE(parts.has_value()) << c.command;
    EXPECT_EQ(parts->program, c.program);
    EXPECT_EQ(parts->endpoint, c.endpoint) << c.command;
  }
}

}  // namespace
