// SPDX-License-Identifier: Apache-2.0
// The check with a stand-in agent: what it asks, and what it answers for
// each verdict and each failure.

#include "check/check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "check/messages.h"
#include "protocol/request.h"

namespace ostrel::check {
namespace {

// Answers every question with a set reply and keeps the lines it was sent.
class FakeAgent final : public Agent {
 public:
  explicit FakeAgent(AgentReply reply) : reply_(std::move(reply)) {}
  AgentReply Ask(const std::string& request_line) override {
    asked_.push_back(request_line);
    return reply_;
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  AgentReply reply_;
  std::vector<std::string> asked_;
};

AgentReply Verdict(protocol::Verdict verdict) {
  AgentReply reply;
  reply.response.emplace().verdict = verdict;
  return reply;
}

AgentReply Failed(std::string_view stage, std::string detail) {
  return {std::nullopt, {stage, std::move(detail)}};
}

std::vector<std::string> Urls(std::size_t count) {
  std::vector<std::string> urls;
  for (std::size_t i = 0; i < count; ++i) urls.push_back("https://h.example/" + std::to_string(i));
  return urls;
}

TEST(Check, WithoutUrlsTheAgentIsNotAskedAndNothingIsWritten) {
  FakeAgent agent(Verdict(protocol::Verdict::kDeny));
  const Answer answer = Check("claude", "Bash", {}, agent);
  EXPECT_TRUE(agent.asked().empty());
  EXPECT_EQ(answer.deny_message, "");
  EXPECT_EQ(answer.line_before, "");
  EXPECT_EQ(answer.line_after, "");
}

TEST(Check, AsksOneLineWithTheBoundedRequest) {
  FakeAgent agent(Verdict(protocol::Verdict::kAllow));
  Check("claude", "Bash", Urls(protocol::kUrlsToFind), agent);
  ASSERT_EQ(agent.asked().size(), 1U);
  const std::optional<protocol::Request> request =
      WhatToAsk("claude", "Bash", Urls(protocol::kUrlsToFind));
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(request->more);
  EXPECT_EQ(request->urls.size(), protocol::kMaxUrls);
  EXPECT_EQ(agent.asked()[0], protocol::SerializeRequest(*request) + "\n");
}

// A call whose text was not read whole is refused as one with too many
// URLs: after asking about the URLs it has (a "deny" still wins), or at once
// when it has none.
TEST(Check, TextNotReadWholeIsRefusedAsTooManyUrls) {
  FakeAgent allows(Verdict(protocol::Verdict::kAllow));
  const Answer asked = Check("claude", "Bash", Urls(1), allows, false);
  ASSERT_EQ(allows.asked().size(), 1U);
  EXPECT_NE(allows.asked()[0].find("\"more\":true"), std::string::npos) << allows.asked()[0];
  EXPECT_EQ(asked.deny_message, kTooManyUrlsMessage);
  EXPECT_EQ(asked.line_after, ErrorLine(kTooManyUrlsText));

  FakeAgent denies(Verdict(protocol::Verdict::kDeny));
  EXPECT_EQ(Check("claude", "Bash", Urls(1), denies, false).deny_message, kBlockedMessage);

  FakeAgent unasked(Verdict(protocol::Verdict::kAllow));
  const Answer refused = Check("claude", "Bash", {}, unasked, false);
  EXPECT_TRUE(unasked.asked().empty());
  EXPECT_EQ(refused.deny_message, kTooManyUrlsMessage);
  EXPECT_EQ(refused.line_after, ErrorLine(kTooManyUrlsText));
}

// Every reply and failure, with a request that carries every URL and with one
// that had to drop some.
TEST(Check, AnswersEachReplyAndFailure) {
  const std::string too_many_line = ErrorLine(kTooManyUrlsText);
  const struct {
    const char* name;
    AgentReply reply;
    std::string line_before;
  } replies[] = {
      {"deny", Verdict(protocol::Verdict::kDeny), ""},
      {"allow", Verdict(protocol::Verdict::kAllow), ""},
      {"no socket", Failed(kConnectStage, "No such file or directory"),
       FailOpenLine(kConnectStage, "No such file or directory")},
      {"silent agent", Failed(kVerdictStage, std::string(kNoReplyDetail)),
       FailOpenLine(kVerdictStage, kNoReplyDetail)},
      {"exception", Failed({}, "File name too long"), ErrorLine("File name too long")},
  };
  for (const std::size_t count : {std::size_t{1}, protocol::kUrlsToFind}) {
    const bool more = count > protocol::kMaxUrls;
    for (const auto& c : replies) {
      SCOPED_TRACE(std::string(c.name) + (more ? ", too many URLs" : ""));
      FakeAgent agent(c.reply);
      const Answer answer = Check("claude", "Bash", Urls(count), agent);
      const bool denied = c.reply.response && c.reply.response->verdict == protocol::Verdict::kDeny;
      EXPECT_EQ(answer.line_before, c.line_before);
      if (denied) {
        EXPECT_EQ(answer.deny_message, kBlockedMessage);
        EXPECT_EQ(answer.line_after, "");
      } else if (more) {
        EXPECT_EQ(answer.deny_message, kTooManyUrlsMessage);
        EXPECT_EQ(answer.line_after, too_many_line);
      } else {
        EXPECT_EQ(answer.deny_message, "");
        EXPECT_EQ(answer.line_after, "");
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::check
