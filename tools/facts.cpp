// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-facts: prints what the programs' own code says, for the scripts
// and the real-host tier, so that they need no copy of it (never installed).
//
//   qz-ostrel-facts command-line <hook> <agent> <endpoint>
//       the hook's command line as qz-ostrel-setup writes it in a host's file
//   qz-ostrel-facts fail-open-prefix
//       the start of every line the hook writes on standard error but its
//       usage line (it ends in a blank)
//
// Each is printed with a newline after it.

#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "check/messages.h"
#include "cmdline/hook_command.h"

namespace ostrel {
namespace {

constexpr std::string_view kUsage =
    "usage: qz-ostrel-facts command-line <hook> <agent> <endpoint> | fail-open-prefix\n";

int Run(std::span<char* const> args) {
  const std::string_view fact = args.empty() ? std::string_view() : args[0];
  if (fact == "command-line" && args.size() == 4) {
    std::cout << cmdline::BuildHookCommand(args[1], args[2], args[3]) << '\n';
    return 0;
  }
  if (fact == "fail-open-prefix" && args.size() == 1) {
    std::cout << check::kMessagePrefix << '\n';
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
  const std::span<char* const> words(argv, static_cast<std::size_t>(argc));
  return ostrel::Run(words.empty() ? words : words.subspan(1));
}
