// SPDX-License-Identifier: Apache-2.0
#include "cmdline/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::cmdline {
namespace {

using Words = std::vector<std::string_view>;

TEST(ParseArguments, ReadsNameValuePairsTheLastOneWinning) {
  struct Case {
    Words words;
    std::string_view agent;
    std::optional<std::string> endpoint;
    bool complete;
  };
  const Case cases[] = {
      {{}, "", std::nullopt, false},
      {{"--agent", "claude", "--endpoint", "/a"}, "claude", "/a", true},
      {{"--endpoint-hex", "2F746d70", "--agent", "my host"}, "my host", "/tmp", true},
      {{"--agent", "claude"}, "claude", std::nullopt, false},
      {{"--endpoint", "/a"}, "", "/a", false},
      {{"--agent", "", "--endpoint", "/a"}, "", "/a", false},
      {{"--agent", "x", "--agent", "claude", "--endpoint", "/a"}, "claude", "/a", true},
      // Hex that does not decode empties the endpoint given before it...
      {{"--agent", "claude", "--endpoint", "/a", "--endpoint-hex", "2f6"}, "claude", "", false},
      {{"--agent", "claude", "--endpoint", "/a", "--endpoint-hex", "zz"}, "claude", "", false},
      {{"--agent", "claude", "--endpoint-hex", ""}, "claude", "", false},
      // ...and a later endpoint replaces it.
      {{"--agent", "claude", "--endpoint-hex", "zz", "--endpoint", "/a"}, "claude", "/a", true},
      // Unknown pairs and a lone last word are skipped; names are matched exactly.
      {{"--endpoint", "/a", "--agent", "claude", "lone"}, "claude", "/a", true},
      {{"--agent", "claude", "--unknown", "v", "--endpoint", "/a"}, "claude", "/a", true},
      {{"--agent", "claude", "--verbose", "--endpoint", "/a"}, "claude", std::nullopt, false},
      {{"--agent=claude", "--endpoint=/a"}, "", std::nullopt, false},
      {{"--Agent", "claude", "--endpoint", "/a"}, "", "/a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const Arguments arguments = ParseArguments(c.words);
    EXPECT_EQ(arguments.agent, c.agent);
    EXPECT_EQ(arguments.endpoint, c.endpoint);
    EXPECT_EQ(IsComplete(arguments), c.complete);
  }
}

// The first word is the program's name, even when it reads like an option.
TEST(ParseCommandLine, LeavesOutTheProgramName) {
  std::string words[] = {"--agent", "--agent", "claude", "--endpoint", "/a"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                  words[3].data(), words[4].data(), nullptr};
  const Arguments arguments = ParseCommandLine(5, argv);
  EXPECT_EQ(arguments.agent, "claude");
  EXPECT_EQ(arguments.endpoint, "/a");

  // A program may be started with no words at all.
  char* none[] = {nullptr};
  EXPECT_FALSE(IsComplete(ParseCommandLine(0, none)));
}

}  // namespace
}  // namespace ostrel::cmdline
