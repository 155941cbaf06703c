// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_FULL_QUEUE_H_
#define OSTREL_TESTS_FULL_QUEUE_H_

// A socket that turns a client away: a listener whose queue of connections
// waiting to be accepted the test fills itself, as a busy agent's would be.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bound_socket.h"

namespace ostrel::testing {

// A listener that never accepts by itself, its queue filled with the test's
// own connections until the system turns the next one away.
class FullQueue {
 public:
  explicit FullQueue(const std::string& path) : listener_(path) {
    constexpr int kSmallestBacklog = 0;
    constexpr int kMostFillers = 1024;
    if (listen(listener_.fd(), kSmallestBacklog) != 0) {
      throw std::runtime_error("cannot listen: " + std::string(std::strerror(errno)));
    }
    const sockaddr_un address = UnixAddress(path);
    for (int i = 0; i < kMostFillers; ++i) {
      const int filler = socket(AF_UNIX, SOCK_STREAM, 0);
      fcntl(filler, F_SETFL, O_NONBLOCK);
      if (connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        fillers_.push_back(filler);
        continue;
      }
      last_error_ = errno;
      close(filler);
      break;
    }
  }
  ~FullQueue() {
    for (int filler : fillers_) close(filler);
  }
  FullQueue(const FullQueue&) = delete;
  FullQueue& operator=(const FullQueue&) = delete;

  // Linux turns a client away with EAGAIN. A BSD kernel (macOS) refuses it
  // with ECONNREFUSED, as for a socket that nobody listens on.
  bool turns_away_as_busy() const { return last_error_ == EAGAIN || last_error_ == EWOULDBLOCK; }

  // Accepts and closes the test's own connections, making room for others.
  void Drain() {
    for (int filler : fillers_) {
      const int accepted = accept(listener_.fd(), nullptr, nullptr);
      if (accepted >= 0) close(accepted);
      close(filler);
    }
    fillers_.clear();
  }

  int listener() const { return listener_.fd(); }

 private:
  BoundSocket listener_;
  std::vector<int> fillers_;
  int last_error_ = 0;
};

// Whether this system turns a connection to a full queue away as busy
// (Linux), rather than refusing it as if nobody listened (BSD kernels, macOS),
// tried on a socket made at `probe_path`.
inline bool FullQueueTurnsAwayAsBusy(const std::string& probe_path) {
  return FullQueue(probe_path).turns_away_as_busy();
}

inline constexpr const char* kFullQueueRefusedNote =
    "this system refuses a connection to a full queue as to an absent agent";

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_FULL_QUEUE_H_
