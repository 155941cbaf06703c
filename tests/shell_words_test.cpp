// SPDX-License-Identifier: Apache-2.0
// Shell words: split as a POSIX shell splits a simple command line, and
// quoted so that the shell hands the word over unchanged.

#include "cmdline/shell_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::cmdline {
namespace {

using Words = std::vector<std::string>;

TEST(SplitShellWords, SplitsWordsAsAShellDoes) {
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

// A quoted word is split back into exactly itself.
TEST(ShellQuote, SafeWordsStayAsTheyAreOthersComeBackWhole) {
  const struct {
    std::string_view text;
    bool safe;
  } cases[] = {
      {"/usr/bin/qz-ostrel-hook", true},
      {"a_b.c+d-e", true},
      {"", false},
      {"it's here", false},
      {"$HOME;`x`\"\\*?~#&|<>(){}[]!", false},
      {"\xff\n\t", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsShellSafe(c.text), c.safe);
    const std::string quoted = ShellQuote(c.text);
    if (c.safe) {
      EXPECT_EQ(quoted, c.text);
    }
    EXPECT_EQ(SplitShellWords(quoted), Words{std::string(c.text)});
  }
}

}  // namespace
}  // namespace ostrel::cmdline
