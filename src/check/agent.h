// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CHECK_AGENT_H_
#define OSTREL_CHECK_AGENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "protocol/response.h"

namespace ostrel::check {

// Why asking the agent gave no reply.
struct Failure {
  // The stage that failed (kConnectStage, ...), whose line says "failed,
  // allowing the tool call"; empty for an exception, whose line is its text.
  std::string_view stage;
  std::string detail;
};

// What asking the agent gave: its parsed reply, or the failure that kept it
// away.
struct AgentReply {
  std::optional<protocol::Response> response;
  Failure failure;  // when there is no response
};

// The protection agent as the check sees it: one question, one reply. The
// hook talks to it over its socket; tests put a stand-in in its place.
class Agent {
 public:
  virtual ~Agent() = default;
  // Sends the request line (newline included) and returns the reply or why
  // there is none. Failures are returned, never thrown, but for running out
  // of memory.
  virtual AgentReply Ask(const std::string& request_line) = 0;
};

}  // namespace ostrel::check

#endif  // OSTREL_CHECK_AGENT_H_
