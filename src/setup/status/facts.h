// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_FACTS_H_
#define OSTREL_SETUP_STATUS_FACTS_H_

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/registration/named.h"
#include "setup/registration/places.h"
#include "setup/registration/scope.h"

// What status finds, gathered once; the reports (status_report.h) only
// format it.
namespace ostrel::setup {

// What a host does with one scope's file, worst first within the registered
// states.
enum class State {
  kActive,             // registered, the host runs it, the hook and the agent are there
  kInactive,           // registered, but the host would not run it for every call
  kHookMissing,        // registered, but the hook program is not there to run
  kAgentNotListening,  // registered, but nothing accepts the hook's connection
  kUnchecked,          // registered in a form whose hook and endpoint cannot be read
  kFileRefused,        // the file cannot be read soundly
  kNotOurs,            // a whole file of ours would go there, but the one there is not
  kNotRegistered,      // nothing of ours there
};

// Every state and its name in reports.
inline constexpr std::array<Named<State>, 8> kStateNames = {{
    {"active", State::kActive},
    {"inactive", State::kInactive},
    {"hook missing", State::kHookMissing},
    {"agent not listening", State::kAgentNotListening},
    {"not checked", State::kUnchecked},
    {"file refused", State::kFileRefused},
    {"not ours", State::kNotOurs},
    {"not registered", State::kNotRegistered},
}};

// The state's name.
std::string_view NameOf(State state);

// Whether an entry of ours is there (in any state).
bool IsRegistered(State state);

// A lock of the host's system layer (switches.h): its name, its file, and
// whether the file holds it.
struct LockFact {
  std::string name;
  std::filesystem::path file;
  bool in_place = false;
};

// One host and scope, or one entry of ours when a file holds more than one.
struct StatusFacts {
  std::string_view host;
  Scope scope = Scope::kUser;
  // The file; no value when its folder is unknown (the reason is `reason`).
  std::optional<std::filesystem::path> file;
  bool file_exists = false;
  bool first_of_scope = true;  // the first record of its host and scope
  bool host_set_up = false;    // the host's configuration folder is there for this user
  State state = State::kNotRegistered;
  std::string reason;   // why the state is what it is; empty for active and not registered
  std::string command;  // the registered command line; empty when none
  // What the command line runs, when it can be read: the hook's path and
  // what was found there ("present", "missing", ...).
  std::string hook;
  std::string hook_state;
  std::optional<bool> hook_present;     // no value when not checked
  std::vector<std::string> hook_words;  // the words after the hook in the command line
  // The socket path the hook uses; no value when it would use none.
  std::optional<std::string> endpoint;
  std::string endpoint_refusal;         // why nothing accepts connections there; empty when it does
  std::optional<bool> agent_reachable;  // no value when not checked
  // The users the hook and the agent were checked for: for a system
  // registration that root looks at, the users named (or an ordinary one),
  // else the user running status.
  std::vector<std::string> checked_for;
  // The system scope: the host's locks.
  std::vector<LockFact> locks;
};

// The facts for every scope of each host, in the host table's order and
// kScopeNames' order; a scope the host does not have is left out. `hook_path`
// names a hook that is ours beside any program named qz-ostrel-hook; the
// files are where `places` puts them. A system registration that a setting
// of the user's turns off is inactive, and so is any registration that a
// switch in the user's or the project's files or in the environment turns
// off (switches.h), unless a system lock holds against it. Run by root, a system registration of
// the live machine is judged as `users` (else an ordinary user) meet it: a
// hook they cannot run is missing, an agent that refuses them makes it
// inactive.
std::vector<StatusFacts> CollectFacts(std::span<const Host> hosts, const Places& places,
                                      std::span<const std::string> users = {},
                                      std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_FACTS_H_
