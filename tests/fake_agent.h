// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_FAKE_AGENT_H_
#define OSTREL_TESTS_FAKE_AGENT_H_

// A scripted local protection agent for process tests: listens on a
// Unix-domain socket on its own thread, records every byte it receives and
// answers each connection as told.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "bound_socket.h"
#include "close_on_exec.h"
#include "temp_dir.h"

namespace ostrel::testing {

// The replies of an agent that lets the call go ahead and of one that refuses it.
inline constexpr std::string_view kAllowReply = "{\"v\":1,\"verdict\":\"allow\"}\n";
inline constexpr std::string_view kDenyReply = "{\"v\":1,\"verdict\":\"deny\"}\n";

class FakeAgent {
 public:
  enum class Behaviour {
    kReply,              // read the request line, send the reply, close
    kCloseWithoutReply,  // read the request line, close
    kNeverReply,         // read the request line, keep the connection open
  };

  // Listens at `socket_path`, which must fit a socket address, with room for
  // `backlog` connections waiting to be accepted; serves one connection at a
  // time and waits `delay` before each reply.
  FakeAgent(const std::string& socket_path, Behaviour behaviour, std::string reply = "",
            int backlog = 8, std::chrono::milliseconds delay = {})
      : listener_(socket_path), behaviour_(behaviour), reply_(std::move(reply)), delay_(delay) {
    // A client that hangs up early must not end the test program.
    signal(SIGPIPE, SIG_IGN);
    if (listen(listener_.fd(), backlog) != 0 || !PipeCloseOnExec(stop_)) {
      throw std::runtime_error("cannot listen: " + std::string(std::strerror(errno)));
    }
    thread_ = std::thread([this] { Serve(); });
  }

  ~FakeAgent() {
    Stop();
    close(stop_[0]);
    close(stop_[1]);
  }

  FakeAgent(const FakeAgent&) = delete;
  FakeAgent& operator=(const FakeAgent&) = delete;

  // Ends the agent after it has read what its clients sent. Call once the
  // hook has exited, before looking at what was received.
  void Stop() {
    if (!thread_.joinable()) return;
    const char byte = 0;
    (void)!write(stop_[1], &byte, 1);
    thread_.join();
  }

  std::string received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  // Waits until `fd` can be read; false when stopped with nothing left to read.
  bool WaitReadable(int fd) const {
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (fds[0].revents != 0) return true;
      if (fds[1].revents != 0) return false;
    }
  }

  // Reads into the record until a newline arrives (when `line` is set) or
  // the peer closes; false when the peer closed or the agent was stopped.
  bool Read(int fd, bool line) {
    char chunk[65536];
    while (WaitReadable(fd)) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      std::lock_guard lock(mutex_);
      received_.append(chunk, static_cast<std::size_t>(n));
      if (line && std::string_view(chunk, static_cast<std::size_t>(n)).find('\n') !=
                      std::string_view::npos) {
        return true;
      }
    }
    return false;
  }

  void Serve() {
    while (WaitReadable(listener_.fd())) {
      const int client = AcceptCloseOnExec(listener_.fd());
      if (client < 0) continue;
      {
        std::lock_guard lock(mutex_);
        ++connections_;
      }
      if (Read(client, true) && behaviour_ == Behaviour::kReply) {
        std::this_thread::sleep_for(delay_);
        (void)!send(client, reply_.data(), reply_.size(), 0);
        shutdown(client, SHUT_WR);
      }
      // Record whatever else the client sends until it hangs up.
      if (behaviour_ != Behaviour::kCloseWithoutReply) Read(client, false);
      close(client);
    }
  }

  BoundSocket listener_;
  Behaviour behaviour_;
  std::string reply_;
  std::chrono::milliseconds delay_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string received_;
  int connections_ = 0;
};

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_FAKE_AGENT_H_
