// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_
#define OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_

// The conversation with the local protection agent: one connection per run,
// one request line out, one reply line back, all within one deadline.

#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <chrono>
#include <cstddef>
#include <string>

#include "check/agent.h"

namespace ostrel {

using AgentEndpoint = boost::asio::local::stream_protocol::endpoint;

// From the first connection attempt to the parsed reply.
inline constexpr std::chrono::seconds kReplyDeadline{5};
inline constexpr std::size_t kReplyBufferLimit = 4096;
// Waits between connection attempts while the agent's queue of connections
// waiting to be accepted is full: the first, and the most it doubles up to.
inline constexpr std::chrono::milliseconds kFirstRetryDelay{1};
inline constexpr std::chrono::milliseconds kLongestRetryDelay{50};
// How long, from the first attempt, a refused connection is tried again. BSD
// kernels (macOS) refuse a connection to a full queue as they refuse one that
// nobody listens on, so a short burst is waited out while a stopped agent
// still fails open almost at once.
inline constexpr std::chrono::milliseconds kRefusedRetryWindow{200};

// Starts a connection: the one system call of the conversation that tests
// stand in for.
class Connector {
 public:
  virtual ~Connector() = default;
  // As connect(2) on a non-blocking socket: 0, or -1 with errno set.
  virtual int Connect(int socket, const sockaddr* address, socklen_t size) = 0;
};

// Calls connect(2).
Connector& SystemConnector();

// Takes the narrow text of paths as UTF-8 from now on, when the environment's
// locale allows it; otherwise paths stay plain byte strings.
void UseUtf8Paths();

// The socket address of `socket_path`. A path longer than a socket address
// holds is reached from inside its directory, so this may change the working
// directory of the process. Throws boost::system::system_error when the path
// it settles on is still too long.
AgentEndpoint MakeEndpoint(const std::string& socket_path);

// Connects, writes `request_line` (newline included) and reads one reply line,
// running `context` on the calling thread until the reply or the deadline.
// While the agent's queue is full the connection is tried again after a wait
// that doubles each time; a refused connection likewise, within
// kRefusedRetryWindow. Every failure ends the conversation and is returned
// with its stage and reason; exceptions of the event loop pass through.
check::AgentReply Exchange(boost::asio::io_context& context, const AgentEndpoint& endpoint,
                           const std::string& request_line,
                           Connector& connector = SystemConnector());

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_
