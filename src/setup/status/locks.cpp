// SPDX-License-Identifier: Apache-2.0
#include "setup/status/locks.h"

#include "setup/registration/system_lock.h"
#include "setup/registration/system_scope.h"

namespace ostrel::setup {

bool LockInPlace(const Host& host, const SystemLock& lock, const Places& places) {
  const HostFile system = FindSystemFile(host, places);
  return system.path && LockInFile(host, lock, *system.path);
}

}  // namespace ostrel::setup
