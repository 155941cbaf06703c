// SPDX-License-Identifier: Apache-2.0
#include "setup/status/endpoint_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "protocol/socket_path.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// How long a connection may take before the endpoint counts as not answering.
constexpr int kConnectMillis = 1000;

using protocol::FitsSocketAddress;
using protocol::kMaxSocketPathBytes;

// Closes the descriptor on every path.
class Closer {
 public:
  explicit Closer(int fd) : fd_(fd) {}
  ~Closer() {
    if (fd_ >= 0) close(fd_);
  }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;

 private:
  int fd_;
};

// Connects to a path that fits a socket address.
std::string Connect(std::string_view socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return std::strerror(errno);
  const Closer closer(fd);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return {};
  if (errno != EINPROGRESS) return std::strerror(errno);
  pollfd waiting{fd, POLLOUT, 0};
  if (poll(&waiting, 1, kConnectMillis) <= 0) return "no answer within a second";
  int error = 0;
  socklen_t size = sizeof error;
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  return error == 0 ? std::string() : std::strerror(error);
}

// Connects to a long path by its file name from inside its folder, as the
// hook does, and comes back to the current folder.
std::string ConnectFromFolder(const fs::path& path) {
  const int here = open(".", O_RDONLY | O_CLOEXEC);
  if (here < 0) return std::strerror(errno);
  const Closer closer(here);
  if (chdir(path.parent_path().c_str()) != 0) return std::strerror(errno);
  std::string result = Connect(path.filename().native());
  if (fchdir(here) != 0 && result.empty()) result = std::strerror(errno);
  return result;
}

}  // namespace

std::string EndpointLengthProblem(std::string_view socket_path) {
  if (FitsSocketAddress(socket_path)) return {};
  if (FitsSocketAddress(fs::path(socket_path).filename().native())) return {};
  return "the socket's file name is longer than a socket address holds (" +
         std::to_string(kMaxSocketPathBytes) + " bytes)";
}

std::string ProbeEndpoint(std::string_view socket_path) {
  if (socket_path.empty()) return "no path";
  if (const std::string problem = EndpointLengthProblem(socket_path); !problem.empty()) {
    return "not probed: " + problem;
  }
  if (FitsSocketAddress(socket_path)) return Connect(socket_path);
  return ConnectFromFolder(fs::path(socket_path));
}

}  // namespace ostrel::setup
