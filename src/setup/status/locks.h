// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_LOCKS_H_
#define OSTREL_SETUP_STATUS_LOCKS_H_

#include "host/host.h"
#include "host/switches.h"
#include "setup/registration/places.h"

// Whether the locks that install --scope system writes are in place.
namespace ostrel::setup {

// Whether `lock` is set in `host`'s system file where `places` puts it: the
// setting holds the lock's value (for a list of variables, every one of the
// host's bypass variables is in it). A file that cannot be read soundly holds
// no lock.
bool LockInPlace(const Host& host, const SystemLock& lock, const Places& places);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_LOCKS_H_
