// SPDX-License-Identifier: Apache-2.0
#include "setup/status/facts.h"

#include <sys/stat.h>

#include <array>

#include "setup/registration/hook_command.h"
#include "setup/registration/system_override.h"
#include "setup/registration/system_scope.h"
#include "setup/status/endpoint_probe.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHookPresent = "present";
constexpr std::string_view kHookMissing = "missing";
constexpr std::string_view kHookNotExecutable = "not an executable file";
constexpr std::string_view kHookNotChecked = "not an absolute path, not checked";
constexpr std::string_view kNoEndpoint = "none the hook can read in the command line";
constexpr std::string_view kNotOursReason = "the file there is not one qz-ostrel-setup wrote";
constexpr std::string_view kUnreadCommand =
    "its hook and endpoint cannot be read from it: install again to update it";

// What is at the hook's path: kHookPresent or what is wrong.
std::string_view HookState(const std::string& program) {
  if (!fs::path(program).is_absolute()) return kHookNotChecked;
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) return kHookMissing;
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) return kHookNotExecutable;
  return kHookPresent;
}

// Fills in what the entry's command line runs and the state that follows.
// The hook is looked for under `hook_root` when it is given: a system file
// written under --root names the hook as the machine will see it.
void CheckEntry(const FoundEntry& entry, std::string_view hook_path, const fs::path& hook_root,
                StatusFacts& facts) {
  facts.command = entry.command;
  const std::optional<HookCommandParts> parts = ReadOurCommand(entry.command, hook_path);
  if (parts) {
    facts.hook = parts->program;
    facts.hook_state =
        HookState(hook_root.empty() || !fs::path(parts->program).is_absolute()
                      ? parts->program
                      : (hook_root / fs::path(parts->program).relative_path()).string());
    if (facts.hook_state != kHookNotChecked) facts.hook_present = facts.hook_state == kHookPresent;
    if (parts->endpoint && !parts->endpoint->empty()) {
      facts.endpoint = parts->endpoint;
      facts.endpoint_refusal = ProbeEndpoint(*parts->endpoint);
    }
    facts.agent_reachable = facts.endpoint && facts.endpoint_refusal.empty();
  }
  if (!entry.inactive.empty()) {
    facts.state = State::kInactive;
    facts.reason = entry.inactive;
  } else if (facts.hook_present == false) {
    facts.state = State::kHookMissing;
    facts.reason = facts.hook + ": " + facts.hook_state;
  } else if (!parts) {
    facts.state = State::kUnchecked;
    facts.reason = kUnreadCommand;
  } else if (!facts.endpoint) {
    facts.state = State::kAgentNotListening;
    facts.reason = "endpoint: " + std::string(kNoEndpoint);
  } else if (!facts.endpoint_refusal.empty()) {
    facts.state = State::kAgentNotListening;
    facts.reason = *facts.endpoint + ": " + facts.endpoint_refusal;
  } else {
    facts.state = State::kActive;
  }
}

// A system registration that the host would still not run: a setting in the
// user's own files turns it off, or the host's configuration does not load
// the plugin. Empty when neither.
std::string SystemReason(const Host& host, const fs::path& file, const std::string& command,
                         const fs::path& system_root) {
  if (const std::string reason = SystemHookOverrideForUser(host, file, command); !reason.empty()) {
    return "turned off for this user: " + reason;
  }
  if (const std::string unlisted = PluginListProblem(host, system_root); !unlisted.empty()) {
    return "not loaded: " + unlisted;
  }
  return {};
}

void CollectScope(const Host& host, Scope scope, const fs::path& project_dir,
                  std::string_view hook_path, const fs::path& system_root,
                  std::vector<StatusFacts>& out) {
  StatusFacts facts;
  facts.host = host.id;
  facts.scope = scope;
  const bool system = scope == Scope::kSystem;
  const HostFile file = FindHostFile(host, scope, project_dir, system_root);
  if (!file.path) {
    // A host without a file in this scope has nothing to report there; a
    // user file that cannot be found is reported.
    if (scope != Scope::kUser) return;
    facts.state = State::kFileRefused;
    facts.reason = file.problem;
    out.push_back(std::move(facts));
    return;
  }
  facts.file = file.path;
  const Registration registration =
      FindRegistration(system ? SystemHost(host) : host, *file.path, hook_path);
  facts.file_exists = registration.exists;
  if (!registration.problem.empty()) {
    facts.state = State::kFileRefused;
    facts.reason = registration.problem;
  } else if (registration.foreign) {
    facts.state = State::kNotOurs;
    facts.reason = kNotOursReason;
  }
  if (registration.entries.empty()) {
    out.push_back(std::move(facts));
    return;
  }
  for (const FoundEntry& entry : registration.entries) {
    StatusFacts entry_facts = facts;
    entry_facts.first_of_scope = &entry == &registration.entries.front();
    CheckEntry(entry, hook_path, system ? system_root : fs::path(), entry_facts);
    if (system && IsRegistered(entry_facts.state)) {
      if (std::string reason = SystemReason(host, *file.path, entry.command, system_root);
          !reason.empty()) {
        entry_facts.state = State::kInactive;
        entry_facts.reason = std::move(reason);
      }
    }
    out.push_back(std::move(entry_facts));
  }
}

}  // namespace

std::string_view NameOf(State state) { return NameIn(kStateNames, state); }

bool IsRegistered(State state) {
  return state != State::kFileRefused && state != State::kNotOurs && state != State::kNotRegistered;
}

std::vector<StatusFacts> CollectFacts(std::span<const Host> hosts, const fs::path& project_dir,
                                      std::string_view hook_path, const fs::path& system_root) {
  std::vector<StatusFacts> out;
  for (const Host& host : hosts) {
    for (const Named<Scope>& scope : kScopeNames) {
      CollectScope(host, scope.value, project_dir, hook_path, system_root, out);
    }
  }
  return out;
}

std::optional<fs::path> ConfigurationFolder(const Host& host) {
  const HostFile file = FindHostFile(host, Scope::kUser, {});
  if (!file.path) return std::nullopt;
  fs::path folder = *file.path;
  for ([[maybe_unused]] const fs::path& part : fs::path(host.setup.user_file)) {
    folder = folder.parent_path();
  }
  if (!host.setup.own_folder.empty()) folder /= host.setup.own_folder;
  return folder;
}

}  // namespace ostrel::setup
