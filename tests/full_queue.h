#ifndef OSTREL_TESTS_FULL_QUEUE_H_
#define OSTREL_TESTS_FULL_QUEUE_H_

// Sockets that turn a client away: one bound at a path that nobody listens
// on, and a listener whose queue of connections waiting to be accepted the
// test fills itself, as a busy agent's would be.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::testing {

// A Unix-domain stream socket bound at `path`, closed at the end of the scope.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) {
      throw std::runtime_error("cannot make a socket for " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot bind: " + std::string(std::strerror(errno)));
    }
  }
  ~BoundSocket() { close(fd_); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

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
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (int i = 0; i < kMostFillers; ++i) {
      const int filler = socket(AF_UNIX, SOCK_STREAM, 0);
      fcntl(filler, F_SETFL, O_NONBLOCK);
      if (connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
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
