// SPDX-License-Identifier: Apache-2.0
// A `.env` file read as the hosts' dotenv reader reads it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/status/env_file.h"

namespace {

using ostrel::setup::EnvFileValue;
using namespace std::string_literals;

TEST(EnvFile, ReadsTheValueAsDotenvDoes) {
  const struct {
    std::string text;
    std::optional<std::string> value;  // of NAME
  } cases[] = {
      {"NAME=false\n", "false"},
      {"  export NAME = false  # off\n", "false"},
      {"NAME: false", "false"},
      {"NAME:false\n", std::nullopt},  // a colon needs a blank after it
      {"NAME='fa#lse'\n", "fa#lse"},
      {"NAME=\"a\\nb\"\n", "a\nb"},
      {"NAME='a\\nb'\n", "a\\nb"},
      {"NAME=`x`", "x"},
      {"NAME=\"line one\nline two\"\nOTHER=1\n", "line one\nline two"},
      {"NAME=\"a\" b\n", "\"a\" b"},  // a quoted value followed by more is read unquoted
      {"NAME=a#b\n", "a"},
      {"NAME=\nOTHER=1\n", ""},
      {"NAME=true\r\nNAME=false\r\n", "false"},  // the last one wins
      {"NAME=true\rOTHER=1", "true"},
      {"export NAME\n", std::nullopt},
      {"export=1\nNAME=2\n", "2"},
      {"# NAME=false\n", std::nullopt},
      {"XNAME=false\nNAMEX=false\n", std::nullopt},
      {"NAME=\"unclosed\nOTHER=1\n", "\"unclosed"},
      {"NAME\0=1\n\xff=\n:\n\""s, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EnvFileValue(c.text, "NAME"), c.value) << c.text;
  }
}

}  // namespace
