// SPDX-License-Identifier: Apache-2.0
#include "cmdline/usage.h"

namespace ostrel::cmdline {
namespace {

constexpr std::string_view kUsagePrefix = "usage: ";

}  // namespace

std::string UsageLine(std::string_view synopsis) {
  std::string line;
  line.reserve(kUsagePrefix.size() + synopsis.size() + 1);
  line.append(kUsagePrefix).append(synopsis).push_back('\n');
  return line;
}

}  // namespace ostrel::cmdline
