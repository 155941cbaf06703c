// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CHECK_CHECK_H_
#define OSTREL_CHECK_CHECK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/agent.h"
#include "protocol/request.h"

// The check of an inspected tool call once its URLs are known: what to ask
// the protection agent, and what to answer the host for each reply or
// failure. It writes nothing itself; the hook writes the answer and
// qz-ostrel-urls describes it.
namespace ostrel::check {

// The request for the URLs found in a call, bounded to the wire's limits
// (`more` set when URLs were dropped, or when the call's text was not read
// whole, `read_whole` false); no value when there is no URL, and then the
// agent is not asked.
std::optional<protocol::Request> WhatToAsk(std::string_view agent, std::string_view tool,
                                           std::vector<std::string> urls, bool read_whole = true);

// The line sent to the agent: the request's JSON text and a newline.
std::string RequestLine(const protocol::Request& request);

// What the hook does after asking: the deny decision's message, if any, and
// its lines on standard error around the decision.
struct Answer {
  // kBlockedMessage, kTooManyUrlsMessage, or empty to allow the call.
  std::string_view deny_message;
  // Written before the decision: the failure's fail-open line, or empty.
  std::string line_before;
  // Written after the decision: the too-many line, or empty.
  std::string line_after;
};

// The answer to a reply: a "deny" verdict refuses the call with the blocked
// message; otherwise (any other verdict, or a failure, which fails open with
// its line) a request that had to drop URLs refuses it with the too-many
// message, and any other is allowed.
Answer WhatToAnswer(const protocol::Request& request, const AgentReply& reply);

// The too-many refusal: the answer to a request that had to drop URLs, and
// at once to a call whose text was not read whole and that holds no URL to
// ask about.
Answer TooManyUrls();

// Asks `agent` about the URLs, when there are any, and answers. A call
// whose text was not read whole is refused as one with too many URLs, with
// or without URLs to ask about.
Answer Check(std::string_view agent_id, std::string_view tool, std::vector<std::string> urls,
             Agent& agent, bool read_whole = true);

}  // namespace ostrel::check

#endif  // OSTREL_CHECK_CHECK_H_
