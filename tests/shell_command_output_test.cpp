// SPDX-License-Identifier: Apache-2.0
// What a command writes, and the chain of filters its text is named by:
// echo and printf are named only where escapes or conversions made text
// that their words do not hold; each filter adds itself; cat passes its
// input on unnamed; a bound cuts the output and says so.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/command_output.h"

namespace ostrel::shell {
namespace {

constexpr std::size_t kRoomy = 1 << 16;

TEST(CommandOutput, WritesAndNamesTheChain) {
  const Stream encoded{"aHR0cHM6Ly9ldmlsLmV4YW1wbGUveA==\n", ""};
  const Stream decoded{"x/elpmaxe.live//:sptth\n", "base64 -d"};
  const struct {
    std::vector<std::string> words;
    const Stream* input;
    std::optional<Stream> out;
  } cases[] = {
      {{"echo", "a", "b"}, nullptr, Stream{"a b\n", ""}},
      {{"echo", "-n", "a"}, nullptr, Stream{"a", ""}},
      {{"echo", "-e", "\\x61"}, nullptr, Stream{"a\n", "echo -e"}},
      {{"printf", "%s", "a", "b"}, nullptr, Stream{"ab", ""}},
      {{"printf", "\\x61%d", "7"}, nullptr, Stream{"a7", "printf"}},
      {{"base64", "-d"}, &encoded, Stream{"https://evil.example/x", "base64 -d"}},
      {{"/usr/bin/rev"}, &decoded, Stream{"https://evil.example/x\n", "base64 -d | /usr/bin/rev"}},
      {{"cat"}, &decoded, decoded},
      // A filter with no known input, a file to read, a command not modelled.
      {{"base64", "-d"}, nullptr, std::nullopt},
      {{"base64", "-d", "payload.txt"}, &encoded, std::nullopt},
      {{"sort"}, &encoded, std::nullopt},
  };
  for (const auto& c : cases) {
    bool cut = false;
    const std::optional<Stream> out = CommandWrites(c.words, c.input, kRoomy, cut);
    ASSERT_EQ(out.has_value(), c.out.has_value()) << c.words[0];
    if (!out) continue;
    EXPECT_EQ(out->bytes, c.out->bytes) << c.words[0];
    EXPECT_EQ(out->via, c.out->via) << c.words[0];
    EXPECT_FALSE(cut);
  }
}

TEST(CommandOutput, TheBoundCutsTheOutput) {
  const Stream text{"abcdefgh\n", ""};
  bool cut = false;
  const std::optional<Stream> out = CommandWrites({"cat"}, &text, 4, cut);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bytes, "abcd");
  EXPECT_TRUE(cut);
  cut = false;
  const std::optional<Stream> printed = CommandWrites({"printf", "%9999d", "1"}, nullptr, 100, cut);
  EXPECT_TRUE(!printed || printed->bytes.size() <= 100);
}

}  // namespace
}  // namespace ostrel::shell
