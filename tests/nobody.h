// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_NOBODY_H_
#define OSTREL_TESTS_NOBODY_H_

#include <pwd.h>
#include <sys/types.h>

namespace ostrel::testing {

// The ordinary account that the tests run as root give files to or act as,
// from the machine's account database; -1 when there is none.
inline const uid_t kNobody = [] {
  const passwd* account = getpwnam("nobody");
  return account != nullptr ? account->pw_uid : static_cast<uid_t>(-1);
}();

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_NOBODY_H_
