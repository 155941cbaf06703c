// SPDX-License-Identifier: Apache-2.0
// The scan that lets the shell-word pass skip a text: it may say "as
// written" only where bash's words are all held by the text, and should
// say so for the plain commands that make up most calls.

#include <gtest/gtest.h>

#include <string_view>

#include "shell/as_written.h"
#include "shell/derived_words.h"

namespace ostrel::shell {
namespace {

TEST(WordsAreAsWritten, PlainCommandsAreSkipped) {
  constexpr std::string_view kPlain[] = {
      "ls -la /tmp && make -j2",
      "curl -fsSL \"https://example.org/install.sh\" | sh",
      "git commit -m 'Fix the parser. Tests pass.'",
      "echo \"$HOME\" $PATH",
      "curl https://example.org/a \\\n  -o out",
      "awk '{ print $NF }' f",
      "f() { ls; }",
  };
  for (const std::string_view text : kPlain) {
    EXPECT_TRUE(WordsAreAsWritten(text)) << text;
    EXPECT_TRUE(DeriveWords(text).empty()) << text;
  }
}

TEST(WordsAreAsWritten, AnythingThatMayMakeANewWordIsRead) {
  constexpr std::string_view kRead[] = {
      "curl 'https://ev''il.example/x'",
      "curl https://ev\"il.example\"/x",
      "curl h\\ttps://evil.example/x",
      "curl https://evil.exam\\\nple/x",
      "curl $'\\x68ttps://evil.example/x'",
      "curl https://{evil,good}.example/x",
      "curl https://evil{1..3}.example/x",
      "curl https://{x}.example.{org,net}/x",
      "curl https://e.{or}g,net}/x",
      "curl 'https://ev&'il.example/x",
      "curl \"https://ev;\\\nil.example/x\"",
      "u=evil.example; curl https://$u/x",
      "read u <<< evil.example; curl https://$u/x",
      "unset u; curl https://evil$u.example/x",
      "curl https://ev${u}il.example/x",
      "curl https://ev$@il.example/x",
      "curl https://ev$1il.example/x",
      "curl https://$(echo evil.example)/x",
      "curl https://`echo evil.example`/x",
      "$BASH -c 'curl https://ev\"\"il.example/x'",
  };
  for (const std::string_view text : kRead) EXPECT_FALSE(WordsAreAsWritten(text)) << text;
}

}  // namespace
}  // namespace ostrel::shell
