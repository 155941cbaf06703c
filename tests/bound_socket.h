// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_BOUND_SOCKET_H_
#define OSTREL_TESTS_BOUND_SOCKET_H_

// A Unix-domain socket file made by the test itself, for agents it plays and
// for sockets that nobody listens on.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "close_on_exec.h"

namespace ostrel::testing {

// The socket address of `path`; throws when the path does not fit one.
inline sockaddr_un UnixAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket path too long: " + path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A Unix-domain stream socket bound at `path`, not inherited by the programs
// the test starts, closed at the end of the scope (the file stays).
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) {
    const sockaddr_un address = UnixAddress(path);
    fd_ = SocketCloseOnExec(AF_UNIX, SOCK_STREAM);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      const std::string reason = std::strerror(errno);
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot bind " + path + ": " + reason);
    }
  }
  ~BoundSocket() { close(fd_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_BOUND_SOCKET_H_
