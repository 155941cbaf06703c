// SPDX-License-Identifier: Apache-2.0
#include "setup/status/locks.h"

namespace ostrel::setup {

bool LockInPlace(const Host& /*host*/, const SystemLock& /*lock*/, const Places& /*places*/) {
  return false;
}

}  // namespace ostrel::setup
