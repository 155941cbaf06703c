// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-facts: prints what the programs' own code says, for the scripts
// and the real-host tier, so that they need no copy of it (never installed).
//
//   qz-ostrel-facts command-line <hook> <agent> <endpoint>
//       the hook's command line as qz-ostrel-setup writes it in the file of
//       the host whose id is <agent>
//   qz-ostrel-facts fail-open-prefix
//       the start of every line the hook writes on standard error but its
//       usage line (it ends in a blank)
//   qz-ostrel-facts tamper-message
//       the deny decision's message for a call that would turn protection off
//
// Each is printed with a newline after it.

#include <iostream>
#include <span>
#include <string>
#include <string_view>

#include "check/messages.h"
#include "host/host.h"
#include "setup/registration/hook_command.h"

namespace ostrel {
namespace {

constexpr std::string_view kUsage =
    "usage: qz-ostrel-facts command-line <hook> <agent> <endpoint> | fail-open-prefix | "
    "tamper-message\n";

int Run(std::span<char* const> args) {
  const std::string_view fact = args.empty() ? std::string_view() : args[0];
  if (fact == "command-line" && args.size() == 4) {
    // An id outside the host table gets the generic host's line.
    const Host* known = FindHost(args[2]);
    const Host host = known ? *known : Host{.id = args[2]};
    std::cout << setup::MakeInvocation(args[1], host, args[3]).command << '\n';
    return 0;
  }
  if (fact == "fail-open-prefix" && args.size() == 1) {
    std::cout << check::kMessagePrefix << '\n';
    return 0;
  }
  if (fact == "tamper-message" && args.size() == 1) {
    std::cout << check::kTamperMessage << '\n';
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
