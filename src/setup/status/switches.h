// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_SWITCHES_H_
#define OSTREL_SETUP_STATUS_SWITCHES_H_

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/switches.h"
#include "setup/registration/places.h"
#include "setup/registration/scope.h"

// The switches that turn a host's hooks off from the user's files, the
// project's or the environment (host/switches.h, and the host table's user
// switch where it has a file of its own), as status finds them: a
// registration they turn off is inactive unless a system lock holds.
namespace ostrel::setup {

struct FoundSwitch {
  // The switch and where it is, HOME written as ~:
  // "GEMINI_CLI_TRUST_WORKSPACE=false in ~/project/.env", "... in the
  // environment".
  std::string text;
  // The kind of system lock that holds against it besides a lock of every
  // switch: kEverySwitch when only such a lock does.
  LockHolds kind = LockHolds::kEverySwitch;
  // A setting of the user's that the system scope judges on its own, with
  // what the system file says (system_override.h).
  bool spares_system = false;
};

// The host's switches set for the user that `places` describes (its HOME),
// in the project folder (and, for variables files, the folders above it) and
// in the environment (`places.variables`), each read as the host's program
// reads it: a variable set in the environment wins over the files. Files are
// read with their owner's rights (owner_read.h); a file that cannot be read
// says nothing.
std::vector<FoundSwitch> FindSwitches(const Host& host, const Places& places);

// Why a registration of the host in `scope` is turned off: the first switch
// found that no lock in place holds against (`in_place` says whether one of
// the host's `locks` is set); empty when none is.
std::string SwitchReason(std::span<const FoundSwitch> found, std::span<const SystemLock> locks,
                         Scope scope, const std::function<bool(const SystemLock&)>& in_place);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_SWITCHES_H_
