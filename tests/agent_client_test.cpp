// SPDX-License-Identifier: Apache-2.0
// The conversation with the agent, in process: which failures end it at once
// and that a full queue of waiting connections, or a short run of refusals, is
// waited out.

#include "hook_client/agent_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "bound_socket.h"
#include "check/messages.h"
#include "fake_agent.h"
#include "full_queue.h"

namespace ostrel {
namespace {

using testing::BoundSocket;
using testing::FakeAgent;
using testing::FullQueue;
using testing::TempDir;

const std::string kRequestLine =
    R"({"agent":"claude","tool":"Bash","urls":["https://downloads.example.com/setup.sh"],"v":1})"
    "\n";

std::string ConnectLine(int error) {
  return check::FailOpenLine(check::kConnectStage, std::strerror(error));
}

struct Outcome {
  std::optional<protocol::Response> response;
  std::string err;
  std::chrono::steady_clock::duration took;
};

// The exchange's reply, and the line its failure gives, if any.
Outcome Ask(const std::string& socket_path, Connector& connector = SystemConnector()) {
  boost::asio::io_context context;
  const auto start = std::chrono::steady_clock::now();
  Outcome outcome;
  check::AgentReply reply = Exchange(context, MakeEndpoint(socket_path), kRequestLine, connector);
  outcome.took = std::chrono::steady_clock::now() - start;
  outcome.response = reply.response;
  if (!reply.response) {
    outcome.err = check::FailOpenLine(reply.failure.stage, reply.failure.detail);
  }
  return outcome;
}

// With the agent stopped, a call must not wait for it: a missing socket file is
// not tried again and a refused connection only briefly, so both end well
// before the deadline.
TEST(AgentClient, MissingOrRefusedSocketFailsOpenWithoutWaiting) {
  const TempDir dir;
  const std::string absent = (dir.path() / "absent.sock").string();
  const std::string unheard = (dir.path() / "unheard.sock").string();
  const BoundSocket bound_only(unheard);
  for (const auto& [path, error] : {std::pair{absent, ENOENT}, std::pair{unheard, ECONNREFUSED}}) {
    SCOPED_TRACE(path);
    const Outcome outcome = Ask(path);
    EXPECT_FALSE(outcome.response);
    EXPECT_EQ(outcome.err, ConnectLine(error));
    EXPECT_LT(outcome.took, kReplyDeadline / 2);
  }
}

// The agent's queue is full when the hook first tries, and the agent makes
// room a little later: the hook connects then and gets the verdict.
TEST(AgentClient, FullQueueIsWaitedOutUntilTheAgentAccepts) {
  const TempDir dir;
  const std::string path = (dir.path() / "busy.sock").string();
  FullQueue queue(path);
  if (!queue.turns_away_as_busy()) {
    GTEST_SKIP() << testing::kFullQueueRefusedNote;
  }
  // A hook that hangs up early must not end the test program.
  signal(SIGPIPE, SIG_IGN);
  std::thread agent([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    queue.Drain();
    // Waits no longer than the hook would.
    pollfd listener{queue.listener(), POLLIN, 0};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kReplyDeadline);
    if (poll(&listener, 1, static_cast<int>(wait.count())) != 1) return;
    const int client = accept(queue.listener(), nullptr, nullptr);
    char request[4096];
    (void)!recv(client, request, sizeof request, 0);
    (void)!send(client, testing::kDenyReply.data(), testing::kDenyReply.size(), 0);
    close(client);
  });
  const Outcome outcome = Ask(path);
  agent.join();
  ASSERT_TRUE(outcome.response);
  EXPECT_EQ(outcome.response->verdict, protocol::Verdict::kDeny);
  EXPECT_EQ(outcome.err, "");
}

// Refuses the first `refusals` attempts as a BSD kernel refuses a connection
// to a full queue, then connects; counts the attempts.
class RefusingConnector final : public Connector {
 public:
  explicit RefusingConnector(int refusals) : refusals_(refusals) {}

  int Connect(int socket, const sockaddr* address, socklen_t size) override {
    ++attempts_;
    if (attempts_ <= refusals_) {
      errno = ECONNREFUSED;
      return -1;
    }
    return SystemConnector().Connect(socket, address, size);
  }

  int attempts() const { return attempts_; }

 private:
  int refusals_;
  int attempts_ = 0;
};

// A few refusals are waited out and the verdict arrives; refusals that go on
// past the window fail open with the refusal, long before the deadline; a
// missing socket file fails open at the first attempt.
TEST(AgentClient, RefusalsAreTriedAgainOnlyWithinTheirWindow) {
  constexpr int kAlways = std::numeric_limits<int>::max();
  struct Case {
    const char* name;
    bool agent_listens;
    int refusals;
    bool verdict;
    std::string err;
  };
  const Case cases[] = {
      {"refused three times", true, 3, true, ""},
      {"refused throughout", true, kAlways, false, ConnectLine(ECONNREFUSED)},
      {"no socket file", false, 0, false, ConnectLine(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const std::string path = (dir.path() / "agent.sock").string();
    std::optional<FakeAgent> agent;
    if (c.agent_listens) {
      agent.emplace(path, FakeAgent::Behaviour::kReply, std::string(testing::kDenyReply));
    }
    RefusingConnector connector(c.refusals);
    const Outcome outcome = Ask(path, connector);
    EXPECT_EQ(outcome.response.has_value(), c.verdict);
    EXPECT_EQ(outcome.err, c.err);
    if (c.refusals == kAlways) {
      EXPECT_GT(connector.attempts(), 1);
      EXPECT_LT(outcome.took, kReplyDeadline / 2);
    } else {
      EXPECT_EQ(connector.attempts(), c.refusals + 1);
    }
  }
}

}  // namespace
}  // namespace ostrel
