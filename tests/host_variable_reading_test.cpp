// SPDX-License-Identifier: Apache-2.0
// A bypass variable's value read as each host's program reads it.

#include <gtest/gtest.h>

#include <string>

#include "host/switches.h"

namespace {

using ostrel::BypassVariable;
using ostrel::VariableReading;

TEST(VariableReading, TurnsOffAsTheHostReadsTheValue) {
  const BypassVariable exact = {
      .name = "X", .off = "false", .reading = VariableReading::kOffExactly};
  const BypassVariable truthy = {.name = "X", .reading = VariableReading::kTruthy};
  const BypassVariable true_or_one = {.name = "X", .reading = VariableReading::kTrueOrOne};
  const BypassVariable any = {.name = "X"};
  const struct {
    const BypassVariable& variable;
    std::string value;
    bool off;
  } cases[] = {
      {exact, "false", true},      {exact, "FALSE", false},   {exact, " false", false},
      {truthy, "1", true},         {truthy, " Yes\t", true},  {truthy, "ON", true},
      {truthy, "0", false},        {truthy, "false", false},  {truthy, "", false},
      {true_or_one, "TRUE", true}, {true_or_one, "1", true},  {true_or_one, "yes", false},
      {true_or_one, " 1", false},  {any, "/elsewhere", true}, {any, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TurnsOff(c.variable, c.value), c.off) << c.value;
  }
}

}  // namespace
