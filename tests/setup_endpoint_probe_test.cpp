// SPDX-License-Identifier: Apache-2.0
// The status probe connects and sends nothing.

#include <gtest/gtest.h>
#include <sys/un.h>

#include <string>

#include "fake_agent.h"
#include "setup/endpoint_probe.h"

namespace {

using ostrel::setup::ProbeEndpoint;
using ostrel::testing::FakeAgent;
using ostrel::testing::TempDir;

TEST(SetupEndpointProbe, ConnectsWithoutSendingAnything) {
  TempDir dir;
  const std::string socket = (dir.path() / "agent.sock").string();
  FakeAgent agent(socket, FakeAgent::Behaviour::kReply, std::string(ostrel::testing::kAllowReply));
  EXPECT_EQ(ProbeEndpoint(socket), "");
  agent.Stop();
  EXPECT_EQ(agent.connections(), 1);
  EXPECT_EQ(agent.received(), "");
}

TEST(SetupEndpointProbe, SaysWhyNothingAccepts) {
  TempDir dir;
  EXPECT_NE(ProbeEndpoint((dir.path() / "absent.sock").string()), "");
  EXPECT_NE(ProbeEndpoint(dir.path().string()), "");  // a folder, not a socket
  const std::string too_long(sizeof(sockaddr_un{}.sun_path), 'a');
  EXPECT_EQ(ProbeEndpoint("/" + too_long).rfind("not probed", 0), 0U);
}

}  // namespace
