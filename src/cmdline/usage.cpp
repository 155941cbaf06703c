// SPDX-License-Identifier: Apache-2.0
#include "cmdline/usage.h"

namespace ostrel::cmdline {
namespace {

constexpr std::string_view kUsagePrefix = "usage: ";
// Set by the build from the project's version and the target system.
constexpr std::string_view kVersion = OSTREL_VERSION;
constexpr std::string_view kPlatform = OSTREL_PLATFORM;

}  // namespace

std::string UsageLine(std::string_view synopsis) {
  std::string line;
  line.reserve(kUsagePrefix.size() + synopsis.size() + 1);
  line.append(kUsagePrefix).append(synopsis).push_back('\n');
  return line;
}

std::span<char* const> WordsAfterName(int argc, char** argv) {
  if (argc < 1) return {};
  return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

bool IsHelpWord(std::string_view word) { return word == kHelpShort || word == kHelpLong; }

bool AsksForVersion(std::span<char* const> args) {
  return args.size() == 1 && std::string_view(args[0]) == kVersionOption;
}

std::string VersionLine(std::string_view program, bool platform) {
  std::string line(program);
  line.append(" ").append(kVersion);
  if (platform) line.append(" ").append(kPlatform);
  line.push_back('\n');
  return line;
}

}  // namespace ostrel::cmdline
