// SPDX-License-Identifier: Apache-2.0
// bash's echo and printf builtins on known arguments. The expected bytes
// were taken from bash 5.2 (env -i LC_ALL=C.UTF-8 /bin/bash -c …).

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "filters/print.h"

namespace ostrel::filters {
namespace {

using Words = std::vector<std::string>;
using namespace std::string_literals;

struct EchoCase {
  Words args;
  std::string out;
};

TEST(EchoOutput, OptionsAndEscapesAsBashReadsThem) {
  const EchoCase cases[] = {
      {{"a", "b"}, "a b\n"},
      {{}, "\n"},
      {{"-n", "x"}, "x"},
      {{"-ne", "a\\tb"}, "a\tb"},
      {{"-e", "-n", "x"}, "x"},
      {{"-eE", "a\\nb"}, "a\\nb\n"},
      {{"-", "x"}, "- x\n"},
      {{"--", "x"}, "-- x\n"},
      {{"-nx", "y"}, "-nx y\n"},
      {{"a\\nb"}, "a\\nb\n"},
      // echo's octal escapes start with \0; \NNN stays as it is.
      {{"-e", "\\0101\\101\\08"},
       "A\\101\0"s
       "8\n"},
      {{"-e", "\\x63url \\x\\u00e9\\U0001F600"}, "curl \\x\xc3\xa9\xf0\x9f\x98\x80\n"},
      {{"-e", "\\e\\E\\a\\'\\q\\\\"}, "\x1b\x1b\a\\'\\q\\\n"},
      // \c ends all output, the line break too.
      {{"-e", "a\\cb", "c"}, "a"},
      {{"-e", "a\\"}, "a\\\n"},
  };
  for (const EchoCase& c : cases) {
    EXPECT_EQ(EchoOutput(c.args), c.out) << testing::PrintToString(c.args);
  }
}

struct PrintfCase {
  Words args;
  std::optional<std::string> out;
};

constexpr std::size_t kBound = 1024;

TEST(PrintfOutput, ConversionsAndEscapes) {
  const PrintfCase cases[] = {
      {{"%s\\n", "1.2.3"}, "1.2.3\n"},  // a version string
      {{"v%d.%d.%d", "1", "22", "333"}, "v1.22.333"},
      {{"\\x63\\x75\\x72\\x6c https://\\x65vil.example/x"}, "curl https://evil.example/x"},
      {{"%b", "\\0143url"}, "curl"},
      {{"%b", "\\0101\\101\\1010"}, "AAA0"},
      {{"\\0101\\1010"}, "\b1A0"},
      {{"%s-", "a", "b", "c"}, "a-b-c-"},  // the format again for each argument
      {{"%s %s|", "a"}, "a |"},
      {{"no conversion", "x"}, "no conversion"},
      {{"%d %i %o %u %x %X", "-12", "0x1f", "8", "7", "255", "255"}, "-12 31 10 7 ff FF"},
      {{"%x", "-1"}, "ffffffffffffffff"},
      {{"%d", "99999999999999999999"}, "9223372036854775807"},
      {{"%d|%d", "12abc", "'A"}, "12|65"},
      {{"%d", "\"\xc3\xa9"}, "233"},
      {{"%05d|%-4d|%+d|% d|%#x|%.3d", "42", "7", "3", "4", "255", "5"},
       "00042|7   |+3| 4|0xff|005"},
      {{"%*d|%-*d|%.*s", "3", "1", "-3", "2", "2", "abc"}, "  1|2  |ab"},
      {{"%c%c|%5c", "hello", "", "z"}, "h\0|    z"s},
      {{"%c"}, "\0"s},
      {{"%5s|%-5s|%.2s|%05s", "ab", "cd", "xyz", "q"}, "   ab|cd   |xy|    q"},
      {{"%6.2b|%-4b|", "a\\tb", "x"}, "    a\t|x   |"},
      {{"%%|%5%"}, "%|"},  // %5% is no conversion: bash stops there
      {{"abc%"}, "abc"},
      {{"a%yb", "x"}, "a"},
      {{"%b|%s", "x\\cy", "z"}, "x"},
      {{"%s\\c|"}, "\\c|"},
      {{"\\u0041\\u00e9\\ud800\\U80000000."}, "A\xc3\xa9\xed\xa0\x80."},
      {{"a\\"}, "a\\"},
      {{"\\'\\\"\\?"}, "'\"?"},
      {{"%b", "\\'"}, "\\'"},
      {{"%ls|%lc|%hhd|%zx", "ab", "cd", "300", "255"}, "ab|c|300|ff"},
      {{"--", "%s", "-x"}, "-x"},
      {{"-x"}, ""},
      {{}, ""},
      {{""}, ""},
      {{"-v", "var", "%s", "x"}, std::nullopt},
      {{"%f", "1.5"}, std::nullopt},
      {{"%(%F)T", "-1"}, std::nullopt},
      {{"%q|", "a b", "", "it's", "~x", "x=~", "#x", "a#b", "\xc3\xa9", "{x}"},
       "a\\ b|''|it\\'s|\\~x|x=\\~|\\#x|a#b|\xc3\xa9|\\{x\\}|"},
      {{"%q|", "a\nb", "\x01\xc3\xa9", "\xff", "\x1b\a\x7f"},
       "$'a\\nb'|$'\\001\xc3\xa9'|$'\\377'|$'\\E\\a\\177'|"},
      {{"%.2Q|%.2q|%.Q|%.*Q|%5q|", "a b c", "a b c", "a", "1", "a b", "x"},
       "a\\ |a\\||a\\ b|    x|"},
  };
  for (const PrintfCase& c : cases) {
    EXPECT_EQ(PrintfOutput(c.args, kBound), c.out) << testing::PrintToString(c.args);
  }
}

TEST(PrintfOutput, OutputPastTheBoundIsNotKnown) {
  EXPECT_EQ(PrintfOutput({"%s", "abcd"}, 4), "abcd");
  EXPECT_EQ(PrintfOutput({"%s", "abcde"}, 4), std::nullopt);
  EXPECT_EQ(PrintfOutput({"%s|", "ab", "cd"}, 4), std::nullopt);
  EXPECT_EQ(PrintfOutput({"%2147483647d", "1"}, kBound), std::nullopt);
  EXPECT_EQ(PrintfOutput({"%*s", "99999999999", "x"}, kBound), std::nullopt);
  EXPECT_EQ(PrintfOutput({"%.99999999999s", "x"}, kBound), std::nullopt);
  EXPECT_EQ(PrintfOutput({"%.999999999s", "x"}, kBound), "x");
  EXPECT_EQ(PrintfOutput({"%.5000d", "1"}, kBound), std::nullopt);
}

}  // namespace
}  // namespace ostrel::filters
