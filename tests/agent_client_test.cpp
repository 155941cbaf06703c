// SPDX-License-Identifier: Apache-2.0
// The conversation with the agent, in process: which failures end it at once
// and that a full queue of waiting connections is waited out.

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
#include <optional>
#include <string>
#include <thread>

#include "bound_socket.h"
#include "fake_agent.h"
#include "full_queue.h"

namespace ostrel {
namespace {

using testing::BoundSocket;
using testing::FullQueue;
using testing::TempDir;

const std::string kRequestLine =
    R"({"agent":"claude","tool":"Bash","urls":["https://downloads.example.com/setup.sh"],"v":1})"
    "\n";

std::string ConnectLine(int error) {
  return "Quorlix real-time protection: connect failed, allowing the tool call: " +
         std::string(std::strerror(error)) + "\n";
}

struct Outcome {
  std::optional<protocol::Response> response;
  std::string err;
  std::chrono::steady_clock::duration took;
};

Outcome Ask(const std::string& socket_path) {
  boost::asio::io_context context;
  ::testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  Outcome outcome;
  outcome.response = Exchange(context, MakeEndpoint(socket_path), kRequestLine);
  outcome.took = std::chrono::steady_clock::now() - start;
  outcome.err = ::testing::internal::GetCapturedStderr();
  return outcome;
}

// With the agent stopped, a call must not wait for it: these are not tried
// again, so they end well before the deadline that a retry would run into.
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

}  // namespace
}  // namespace ostrel
