// SPDX-License-Identifier: Apache-2.0
// The hook's lines on standard error: hosts, the real-host tier and the
// benchmarks find them by their prefix.

#include "check/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::check {
namespace {

TEST(Messages, LinesStartWithThePrefixAndEndWithANewline) {
  EXPECT_EQ(FailOpenLine("connect", "gone"),
            "Quorlix real-time protection: connect failed, allowing the tool call: gone\n");
  EXPECT_EQ(ErrorLine("text"), "Quorlix real-time protection: text\n");
}

}  // namespace
}  // namespace ostrel::check
