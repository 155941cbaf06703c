// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_TRIAL_ACCOUNT_H_
#define OSTREL_SETUP_STATUS_TRIAL_ACCOUNT_H_

#include <span>
#include <string>

#include "host/host.h"
#include "setup/registration/places.h"
#include "setup/status/facts.h"

// Whom `test` runs a registered command line as when root runs it, so that
// root never runs a program that another user can change.
namespace ostrel::setup {

// The account a system registration is tried as without --as-user: an
// ordinary user, as every user's host runs it.
inline constexpr std::string_view kOrdinaryUser = "nobody";

// Run by root, makes the process act for good as the user the trial of
// `facts` is for: the first of `users` (else kOrdinaryUser) for a system
// registration, and the owner of the folder that holds the user's or the
// project's files for the other scopes. When that owner is root, the file
// and the program it runs must be root's alone. Empty when done (or when not
// root), else why the trial is refused.
std::string ActForTrial(const Host& host, const StatusFacts& facts, const Places& places,
                        std::span<const std::string> users);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_TRIAL_ACCOUNT_H_
