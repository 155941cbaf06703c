// SPDX-License-Identifier: Apache-2.0
// How each host's program reads the value of a bypass variable.
#include <algorithm>
#include <array>

#include "host/switches.h"
#include "text/ascii.h"

namespace ostrel {
namespace {

// The values Qwen Code's reader of true flags accepts once trimmed (as
// JavaScript's trim() does, ascii::kBlanks for ASCII text) and
// lower-cased, and those OpenCode's and Kilo's accept once lower-cased.
constexpr auto kTruthy = std::to_array<std::string_view>({"1", "true", "yes", "on"});
constexpr auto kTrueOrOne = std::to_array<std::string_view>({"1", "true"});

bool OneOf(std::span<const std::string_view> values, std::string_view value) {
  return std::any_of(values.begin(), values.end(),
                     [value](std::string_view v) { return ascii::EqualsIgnoringCase(v, value); });
}

}  // namespace

bool TurnsOff(const BypassVariable& variable, std::string_view value) {
  switch (variable.reading) {
    case VariableReading::kAnyValue:
      return !value.empty();
    case VariableReading::kOffExactly:
      return value == variable.off;
    case VariableReading::kTruthy:
      return OneOf(kTruthy, ascii::Trimmed(value));
    case VariableReading::kTrueOrOne:
      return OneOf(kTrueOrOne, value);
  }
  return false;
}

}  // namespace ostrel
