// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_CLOSE_ON_EXEC_H_
#define OSTREL_TESTS_CLOSE_ON_EXEC_H_

// Descriptors that the programs started by the tests do not inherit, made
// with the calls every POSIX system has (pipe2, accept4 and SOCK_CLOEXEC are
// missing on macOS).

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::testing {

// Marks `fd` close-on-exec; false when `fd` is not open.
inline bool SetCloseOnExec(int fd) { return fd >= 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }

// pipe(2) with both ends close-on-exec.
inline bool PipeCloseOnExec(int fds[2]) {
  return pipe(fds) == 0 && SetCloseOnExec(fds[0]) && SetCloseOnExec(fds[1]);
}

// socket(2) and accept(2) with the new descriptor close-on-exec; -1 on failure.
inline int SocketCloseOnExec(int domain, int type) {
  const int fd = socket(domain, type, 0);
  if (fd >= 0 && !SetCloseOnExec(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}
inline int AcceptCloseOnExec(int listener) {
  const int fd = accept(listener, nullptr, nullptr);
  if (fd >= 0 && !SetCloseOnExec(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_CLOSE_ON_EXEC_H_
