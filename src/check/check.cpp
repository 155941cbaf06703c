// SPDX-License-Identifier: Apache-2.0
#include "check/check.h"

#include <utility>

#include "check/messages.h"

namespace ostrel::check {
namespace {

std::string FailureLine(const Failure& failure) {
  return failure.stage.empty() ? ErrorLine(failure.detail)
                               : FailOpenLine(failure.stage, failure.detail);
}

}  // namespace

std::optional<protocol::Request> WhatToAsk(std::string_view agent, std::string_view tool,
                                           std::vector<std::string> urls) {
  if (urls.empty()) return std::nullopt;
  return protocol::BuildRequest(agent, tool, std::move(urls));
}

std::string RequestLine(const protocol::Request& request) {
  std::string line = protocol::SerializeRequest(request);
  line.push_back('\n');
  return line;
}

Answer WhatToAnswer(const protocol::Request& request, const AgentReply& reply) {
  Answer answer;
  if (!reply.response) answer.line_before = FailureLine(reply.failure);
  if (reply.response && reply.response->verdict == protocol::Verdict::kDeny) {
    answer.deny_message = kBlockedMessage;
  } else if (request.more) {
    answer.deny_message = kTooManyUrlsMessage;
    answer.line_after = ErrorLine(kTooManyUrlsText);
  }
  return answer;
}

Answer Check(std::string_view agent_id, std::string_view tool, std::vector<std::string> urls,
             Agent& agent) {
  const std::optional<protocol::Request> request = WhatToAsk(agent_id, tool, std::move(urls));
  if (!request) return {};
  return WhatToAnswer(*request, agent.Ask(RequestLine(*request)));
}

}  // namespace ostrel::check
