// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_PROTOCOL_SOCKET_PATH_H_
#define OSTREL_PROTOCOL_SOCKET_PATH_H_

#include <sys/un.h>

#include <cstddef>
#include <string_view>

// How the agent's socket path is reached, for the hook and for the set-up
// tool's probe alike.
namespace ostrel::protocol {

// The longest path a socket address holds, its terminating NUL not counted.
inline constexpr std::size_t kMaxSocketPathBytes = sizeof(sockaddr_un::sun_path) - 1;

// Whether the path fits a socket address as it is. A longer one is reached
// from inside its folder by its file name, which must fit then.
constexpr bool FitsSocketAddress(std::string_view path) {
  return path.size() <= kMaxSocketPathBytes;
}

}  // namespace ostrel::protocol

#endif  // OSTREL_PROTOCOL_SOCKET_PATH_H_
