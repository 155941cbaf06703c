// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOOK_CLIENT_SOCKET_AGENT_H_
#define OSTREL_HOOK_CLIENT_SOCKET_AGENT_H_

#include <string>

#include "check/agent.h"

namespace ostrel {

// The protection agent at its socket path: each question is one
// conversation (agent_client.h) on an event loop of its own, gone before the
// reply is returned.
class SocketAgent final : public check::Agent {
 public:
  explicit SocketAgent(const std::string& socket_path) : socket_path_(socket_path) {}

  // A std::exception while preparing the socket address or during the
  // conversation (a path still too long, the event loop's wait failing) is a
  // failure whose line is its text alone.
  check::AgentReply Ask(const std::string& request_line) override;

 private:
  const std::string& socket_path_;
};

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_SOCKET_AGENT_H_
