// SPDX-License-Identifier: Apache-2.0
// The hook's command line in a host's file: written so that a shell hands the
// hook exactly the path and endpoint given, and read back into the program
// and the arguments the hook would see.

#include "cmdline/hook_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/hex.h"
#include "cmdline/shell_words.h"

namespace ostrel::cmdline {
namespace {

using Words = std::vector<std::string>;

TEST(BuildHookCommand, SafePathsAreWrittenAsThey) {
  EXPECT_EQ(BuildHookCommand("/usr/bin/qz-ostrel-hook", "claude", "/run/q/agent-1.sock"),
            "/usr/bin/qz-ostrel-hook --agent claude --endpoint /run/q/agent-1.sock");
}

TEST(BuildHookCommand, AwkwardEndpointsGoInHexAndAwkwardHookPathsInQuotes) {
  const struct {
    std::string_view hook;
    std::string_view agent;
    std::string_view endpoint;
  } cases[] = {
      {"/usr/bin/qz-ostrel-hook", "cursor",
       "/Users/me/Library/Application Support/Quorlix/agent.sock"},
      {"/opt/it's here/qz-ostrel-hook", "my host", "/tmp/$HOME;`x`\"'\\*?~#&|<>(){}[]!"},
      {"/opt/a b/qz-ostrel-hook", "cursor", "/tmp/\xff\xfe\n\t.sock"},
  };
  for (const auto& c : cases) {
    const std::string command = BuildHookCommand(c.hook, c.agent, c.endpoint);
    SCOPED_TRACE(command);
    EXPECT_NE(command.find("--endpoint-hex " + HexEncode(c.endpoint)), std::string::npos);
    const auto words = SplitShellWords(command);
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->size(), 5U);
    // What the hook receives is what was given.
    const auto read = ReadCommandLine(command);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->program, c.hook);
    const Arguments arguments = read->HookArguments();
    EXPECT_EQ(arguments.agent, c.agent);
    EXPECT_EQ(arguments.endpoint, std::string(c.endpoint));
  }
}

TEST(ReadCommandLine, GivesTheProgramAndTheWordsAfterIt) {
  const struct {
    std::string_view command;
    std::optional<std::string> program;  // no value: not a simple command line
    Words words;
  } cases[] = {
      {"/b/qz-ostrel-hook --agent claude --endpoint /s",
       "/b/qz-ostrel-hook",
       {"--agent", "claude", "--endpoint", "/s"}},
      {"exec '/a b/hook' x", "/a b/hook", {"x"}},
      {"exec", "", {}},
      {"", "", {}},
      {"hook; rm -rf /", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto read = ReadCommandLine(c.command);
    ASSERT_EQ(read.has_value(), c.program.has_value());
    if (!read) continue;
    EXPECT_EQ(read->program, *c.program);
    EXPECT_EQ(read->words, c.words);
  }
}

}  // namespace
}  // namespace ostrel::cmdline
