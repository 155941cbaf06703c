// SPDX-License-Identifier: Apache-2.0
#include "setup/status/facts.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "setup/files/identity.h"
#include "setup/files/tree_path.h"
#include "setup/registration/hook_command.h"
#include "setup/registration/hook_program.h"
#include "setup/registration/registration.h"
#include "setup/registration/system_lock.h"
#include "setup/registration/system_override.h"
#include "setup/registration/system_scope.h"
#include "setup/status/endpoint_probe.h"
#include "setup/status/switches.h"
#include "setup/status/trial_account.h"
#include "setup/status/user_view.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoEndpoint = "none the hook can read in the command line";
constexpr std::string_view kNotOursReason = "the file there is not one qz-ostrel-setup wrote";
constexpr std::string_view kUnreadCommand =
    "its hook and endpoint cannot be read from it: install again to update it";

// Fills in what the entry's command line runs and the state that follows.
// The hook is looked for under `hook_root` when it is given: a system file
// written under --root names the hook as the machine will see it.
void CheckEntry(const FoundEntry& entry, std::string_view hook_path, const fs::path& hook_root,
                StatusFacts& facts) {
  const std::string_view host = facts.host;
  facts.command = entry.command;
  const std::optional<HookCommandParts> parts = ReadOurCommand(entry.command, hook_path);
  if (parts) {
    facts.hook = parts->program;
    facts.hook_words = parts->words;
    const fs::path program(parts->program);
    const ProgramState state = Inspect(hook_root.empty() || !program.is_absolute()
                                           ? program
                                           : ResolveInTree(hook_root, program).path);
    facts.hook_state = NameOf(state);
    if (state != ProgramState::kNotChecked) facts.hook_present = state == ProgramState::kPresent;
    if (parts->endpoint && !parts->endpoint->empty()) {
      facts.endpoint = parts->endpoint;
      facts.endpoint_refusal = ProbeEndpoint(*parts->endpoint);
    }
    facts.agent_reachable = facts.endpoint && facts.endpoint_refusal.empty();
  }
  if (!entry.inactive.empty()) {
    facts.state = State::kInactive;
    facts.reason = entry.inactive;
  } else if (parts && !parts->agent.empty() && parts->agent != host) {
    // The hook reads the host's calls by the id it is given: another host's
    // id leaves this host's calls unread.
    facts.state = State::kInactive;
    facts.reason = "the command line says --agent " + parts->agent + ", not " + std::string(host) +
                   ": install again to mend it";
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
std::string SystemReason(const Host& host, const Places& places, const fs::path& file,
                         std::string_view system_text, const std::string& command) {
  if (const std::string problem = SystemFileProblem(file, places.system_root); !problem.empty()) {
    return "not root's alone: " + problem;
  }
  if (const std::optional<fs::path> list = PluginListFile(host, places.system_root)) {
    if (const std::string problem = SystemFileProblem(*list, places.system_root);
        !problem.empty()) {
      return "not root's alone: " + problem;
    }
  }
  if (const std::string reason = SystemHookOverrideForUser(host, places, system_text, command);
      !reason.empty()) {
    return "turned off for this user: " + reason;
  }
  if (const std::string unlisted = PluginListProblem(host, places.system_root); !unlisted.empty()) {
    return "not loaded: " + unlisted;
  }
  return {};
}

// The account running status, by name.
std::string ThisUser() {
  const passwd* account = getpwuid(geteuid());
  return account != nullptr ? std::string(account->pw_name)
                            : "user id " + std::to_string(geteuid());
}

// Judges an active registration again as each user meets it: the first who
// cannot run the hook, or whom the agent refuses, decides the state.
void CheckForUsers(std::span<const std::string> users, StatusFacts& facts) {
  facts.checked_for.assign(users.begin(), users.end());
  for (const std::string& user : users) {
    const UserView view = ViewAs(user, facts.hook, facts.endpoint);
    if (!view.problem.empty()) {
      facts.state = State::kUnchecked;
      facts.reason = "cannot check for " + user + ": " + view.problem;
      return;
    }
    if (view.hook != ProgramState::kPresent) {
      facts.state = State::kHookMissing;
      facts.hook_present = false;
      facts.hook_state = std::string(NameOf(view.hook)) + " for " + user;
      facts.reason = facts.hook + ": " + facts.hook_state;
      return;
    }
    if (!view.endpoint_refusal.empty()) {
      facts.state = State::kInactive;
      facts.agent_reachable = false;
      facts.endpoint_refusal = view.endpoint_refusal + " for " + user;
      facts.reason = "the agent refuses " + user + ": " + view.endpoint_refusal;
      return;
    }
  }
}

// What status is collecting, and where.
struct Collection {
  const Places& places;
  std::span<const std::string> users;  // for the system scope, run by root
  std::string_view hook_path;
  std::vector<StatusFacts> out;
  // Of the host being collected: whether it is set up for this user, the
  // switches found, and its locks that are in place.
  bool host_set_up = false;
  std::vector<FoundSwitch> switches = {};
  std::vector<const SystemLock*> locks_in_place = {};

  bool InPlace(const SystemLock& lock) const {
    return std::ranges::find(locks_in_place, &lock) != locks_in_place.end();
  }
};

// Each lock of the host that is in place where `places` puts its system
// layer, each lock file read once.
std::vector<const SystemLock*> LocksInPlace(const Host& host, const Places& places) {
  std::vector<const SystemLock*> out;
  for (const SystemLock& lock : LocksOf(host)) {
    if (LockInPlace(host, lock, places)) out.push_back(&lock);
  }
  return out;
}

// Why the host's switches turn its registration in `scope` off, unless a
// lock in place holds against them; empty when nothing does.
std::string SwitchedOff(const Host& host, Scope scope, const Collection& collection) {
  if (collection.switches.empty()) return {};
  return SwitchReason(collection.switches, LocksOf(host), scope,
                      [&](const SystemLock& lock) { return collection.InPlace(lock); });
}

void CollectScope(const Host& host, Scope scope, Collection& collection) {
  const Places& places = collection.places;
  std::vector<StatusFacts>& out = collection.out;
  StatusFacts facts;
  facts.host = host.id;
  facts.scope = scope;
  facts.host_set_up = collection.host_set_up;
  const bool system = scope == Scope::kSystem;
  const HostFile file = FindHostFile(host, scope, places);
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
  if (system) {
    for (const SystemLock& lock : LocksOf(host)) {
      facts.locks.push_back({.name = LockName(lock),
                             .file = LockFile(host, lock, *file.path),
                             .in_place = collection.InPlace(lock)});
    }
  }
  const Registration registration =
      FindRegistration(system ? SystemHost(host) : host, *file.path, collection.hook_path);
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
    CheckEntry(entry, collection.hook_path, system ? places.system_root : fs::path(), entry_facts);
    if (system && IsRegistered(entry_facts.state)) {
      if (std::string reason =
              SystemReason(host, places, *file.path, registration.text, entry.command);
          !reason.empty()) {
        entry_facts.state = State::kInactive;
        entry_facts.reason = std::move(reason);
      }
    }
    if (IsRegistered(entry_facts.state) && entry_facts.state != State::kInactive) {
      if (std::string reason = SwitchedOff(host, scope, collection); !reason.empty()) {
        entry_facts.state = State::kInactive;
        entry_facts.reason = std::move(reason);
      }
    }
    const bool for_users = system && RunsAsRoot() && places.system_root.empty();
    if (for_users && entry_facts.state == State::kActive) {
      CheckForUsers(collection.users, entry_facts);
    } else if (!entry_facts.command.empty()) {
      entry_facts.checked_for = {ThisUser()};
    }
    out.push_back(std::move(entry_facts));
  }
}

bool SameFile(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// Drops the records from `first` on when an earlier scope of the same host
// read the same file: run from the home folder, the project's file is the
// user's, and it is reported once, under the first scope.
void DropSecondLook(std::vector<StatusFacts>& out, std::size_t first) {
  if (first == out.size() || !out[first].file) return;
  const StatusFacts& added = out[first];
  for (std::size_t i = 0; i < first; ++i) {
    if (out[i].host == added.host && out[i].file && SameFile(*out[i].file, *added.file)) {
      out.resize(first);
      return;
    }
  }
}

}  // namespace

std::string_view NameOf(State state) { return NameIn(kStateNames, state); }

bool IsRegistered(State state) {
  return state != State::kFileRefused && state != State::kNotOurs && state != State::kNotRegistered;
}

std::vector<StatusFacts> CollectFacts(std::span<const Host> hosts, const Places& places,
                                      std::span<const std::string> users,
                                      std::string_view hook_path) {
  const std::vector<std::string> ordinary = {std::string(kOrdinaryUser)};
  Collection collection{places, users.empty() ? ordinary : users, hook_path, {}};
  for (const Host& host : hosts) {
    collection.host_set_up = IsSetUp(host, places);
    collection.switches = FindSwitches(host, places);
    collection.locks_in_place = LocksInPlace(host, places);
    for (const Named<Scope>& scope : kScopeNames) {
      const std::size_t first = collection.out.size();
      CollectScope(host, scope.value, collection);
      DropSecondLook(collection.out, first);
    }
  }
  return std::move(collection.out);
}

}  // namespace ostrel::setup
