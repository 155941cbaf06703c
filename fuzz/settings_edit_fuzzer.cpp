// SPDX-License-Identifier: Apache-2.0
// Any bytes as a host's settings file: reading never fails badly, and an
// install that is accepted gives a file that reads back with our entry, that
// a second install leaves as it is, and from which remove takes it out again.
// So for each lock of a host's system layer: once written it is held, a
// second write changes nothing, and taking it out gives a JSON object back
// its bytes, but for the blanks of a container written empty ("{ }"), which
// the first item added to it replaces.
#include "fuzz_helpers.h"
#include "host/host.h"
#include "setup/registration/hook_entries.h"
#include "setup/registration/install_record.h"
#include "setup/registration/system_lock.h"

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

void CheckLocks(const ostrel::Host& host, std::string_view text) {
  using ostrel::fuzz::Check;
  using namespace ostrel::setup;
  const ostrel::setup::JsonSyntax syntax{.comments = host.setup.comments};
  for (const ostrel::SystemLock& lock : LocksOf(host)) {
    const LockEdit added = AddLock(host, lock, text);
    if (!added.problem.empty()) continue;
    Check(LockHeld(host, lock, added.text), "a written lock is held", added.text);
    Check(!AddLock(host, lock, added.text).changed, "writing a lock again changes nothing",
          added.text);
    if (!added.changed) continue;
    std::vector<MemberPath> containers = AddedContainers(text, added.text, syntax);
    containers.insert(containers.end(), added.containers.begin(), added.containers.end());
    const LockEdit taken = TakeOutLock(host, lock, added.text, added.made, containers);
    Check(taken.problem.empty(), "a written lock can be taken out", added.text);
    const ScannedJson scanned = ScanJson(text, syntax);
    if (!lock.toml && scanned.root) {
      Check(WithoutBlanks(taken.text) == WithoutBlanks(text),
            "taking a lock out gives the bytes back", added.text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  using namespace ostrel::setup;
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  for (const ostrel::Host& host : ostrel::Hosts()) {
    if (host.setup.layout == ostrel::Layout::kScript) continue;
    CheckLocks(host, text);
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
