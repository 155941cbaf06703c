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
using ostrel::setup::NamesOurHook;
using ostrel::setup::ParseHookCommand;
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
    const auto parts = ParseHookCommand(command);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->program, c.hook);
    EXPECT_EQ(parts->endpoint, std::string(c.endpoint));
    EXPECT_TRUE(NamesOurHook(command)) << command;
  }
}

TEST(SetupHookCommand, OurHookIsRecognisedByItsProgramName) {
  const struct {
    std::string_view command;
    bool ours;
  } cases[] = {
      {"qz-ostrel-hook --agent claude --endpoint /s", true},
      {"/usr/local/bin/qz-ostrel-hook --agent claude --endpoint /s", true},
      {"'/opt/a b/qz-ostrel-hook' --agent claude", true},
      {"exec \"/opt/qz-ostrel-hook\" --agent cline", true},
      {"/usr/bin/qz-ostrel-hook", true},
      {"/usr/bin/qz-ostrel-hook-old --agent claude", false},
      {"/usr/bin/my-qz-ostrel-hook --agent claude", false},
      {"/opt/qz-ostrel-hook/bin/audit --agent claude", false},
      {"audit --log qz-ostrel-hook.log", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesOurHook(c.command), c.ours) << c.command;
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
      {"'open", std::nullopt},
      {"\"open", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitShellWords(c.command), c.words) << c.command;
}

TEST(SetupHookCommand, EndpointIsReadFromEitherOption) {
  const struct {
    std::string_view command;
    std::string_view program;
    std::optional<std::string> endpoint;
  } cases[] = {
      {"/b/qz-ostrel-hook --agent claude --endpoint /s", "/b/qz-ostrel-hook", "/s"},
      {"exec /b/qz-ostrel-hook --agent cline --endpoint-hex 2f61", "/b/qz-ostrel-hook", "/a"},
      {"qz-ostrel-hook --agent claude", "qz-ostrel-hook", std::nullopt},
      {"qz-ostrel-hook --agent claude --endpoint-hex zz", "qz-ostrel-hook", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parts = ParseHookCommand(c.command);
    ASSERT_TRUE(parts.has_value()) << c.command;
    EXPECT_EQ(parts->program, c.program);
    EXPECT_EQ(parts->endpoint, c.endpoint) << c.command;
  }
}

}  // namespace
