// SPDX-License-Identifier: Apache-2.0
// Any bytes as a host's settings file: reading never fails badly, and an
// install that is accepted gives a file that reads back with our entry, that
// a second install leaves as it is, and from which remove takes it out again.
#include "fuzz_helpers.h"
#include "host/host.h"
#include "setup/registration/hook_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  using namespace ostrel::setup;
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  for (const ostrel::Host& host : ostrel::Hosts()) {
    if (host.setup.layout == ostrel::Layout::kScript) continue;
    // The line depends on the host (some get a fail-open ending).
    const Invocation invocation = MakeInvocation("/opt/q/qz-ostrel-hook", host, "/run/a.sock");
    const std::string& kCommand = invocation.command;
    const EntryScan before = FindEntries(text, host);
    const EditResult installed = InstallEntry(text, host, invocation);
    Check(installed.problem == before.problem, "install and status read alike", text);
    if (!installed.problem.empty()) continue;
    const EntryScan after = FindEntries(installed.text, host);
    Check(after.problem.empty(), "the installed text reads", installed.text);
    std::size_t ours = 0;
    for (const FoundEntry& entry : after.entries) ours += entry.command == kCommand ? 1 : 0;
    Check(ours == 1, "one entry with our command line", installed.text);
    Check(InstallEntry(installed.text, host, invocation).text == installed.text, "idempotent",
          installed.text);
    const EditResult removed = RemoveEntries(installed.text, host);
    Check(removed.problem.empty(), "remove reads the installed text", installed.text);
    Check(FindEntries(removed.text, host).entries.empty(), "remove leaves nothing of ours",
          removed.text);
  }
  return 0;
}
