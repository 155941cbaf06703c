// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_HOOK_TRIAL_H_
#define OSTREL_SETUP_STATUS_HOOK_TRIAL_H_

#include <string_view>

#include "host/host.h"
#include "setup/registration/outcome.h"
#include "setup/status/facts.h"

namespace ostrel::setup {

// What the caller expects the hook to do with the sample call.
enum class Expectation { kAny, kAllow, kDeny };

// Runs the registered command line of `facts` as its host runs it (with the
// host's shell, its script file, or, for a plugin host, the hook's own words
// without a shell) on a sample event whose shell call reaches `url`, within a
// time limit, and reports whether the hook started, what it wrote, whether
// the agent answered and how long the run took. Exit status kExitOk when the
// hook reached the agent and did what `expect` says.
Outcome RunHookTrial(const Host& host, const StatusFacts& facts, std::string_view url,
                     Expectation expect = Expectation::kAny);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_HOOK_TRIAL_H_
