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
                                           std::vector<std::string> urls, bool read_whole) {
  if (urls.empty()) return std::nullopt;
  protocol::Request request = protocol::BuildRequest(agent, tool, std::move(urls));
  if (!read_whole) request.more = true;
  return request;
}

Answer TooManyUrls() {
  Answer answer;
  answer.deny_message = kTooManyUrlsMessage;
  answer.line_after = ErrorLine(kTooManyUrlsText);
  return answer;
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
    const Answer refusal = TooManyUrls();
    answer.deny_message = refusal.deny_message;
    answer.line_after = refusal.line_after;
  }
  return answer;
}

Answer Check(std::string_view agent_id, std::string_view tool, std::vector<std::string> urls,
             Agent& agent, bool read_whole) {
  const std::optional<protocol::Request> request =
      WhatToAsk(agent_id, tool, std::move(urls), read_whole);
  if (!request) return read_whole ? Answer{} : TooManyUrls();
  return WhatToAnswer(*request, agent.Ask(RequestLine(*request)));
}

}  // namespace ostrel::check
