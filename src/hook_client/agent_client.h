// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_
#define OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_

// The conversation with the local protection agent: one connection per run,
// one request line out, one reply line back, all within one deadline.

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "protocol/response.h"

namespace ostrel {

using AgentEndpoint = boost::asio::local::stream_protocol::endpoint;

// From the first connection attempt to the parsed reply.
inline constexpr std::chrono::seconds kReplyDeadline{5};
inline constexpr std::size_t kReplyBufferLimit = 4096;
// Waits between connection attempts while the agent's queue of connections
// waiting to be accepted is full: the first, and the most it doubles up to.
inline constexpr std::chrono::milliseconds kFirstRetryDelay{1};
inline constexpr std::chrono::milliseconds kLongestRetryDelay{50};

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
// that doubles each time. Every failure writes its own fail-open line and
// yields no reply; exceptions of the event loop pass through.
std::optional<protocol::Response> Exchange(boost::asio::io_context& context,
                                           const AgentEndpoint& endpoint,
                                           const std::string& request_line);

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_AGENT_CLIENT_H_
