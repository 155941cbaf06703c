// SPDX-License-Identifier: Apache-2.0
// The status probe connects and sends nothing.

#include <gtest/gtest.h>
#include <sys/un.h>

#include <filesystem>
#include <string>

#include "fake_agent.h"
#include "setup/status/endpoint_probe.h"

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

// A path longer than a socket address holds is reached from inside its
// folder, as the hook reaches it.
TEST(SetupEndpointProbe, ReachesALongPathByItsName) {
  TempDir dir;
  const std::filesystem::path folder =
      dir.path() / std::string(sizeof(sockaddr_un{}.sun_path), 'd');
  std::filesystem::create_directory(folder);
  // The agent binds through a short link to the same folder.
  std::filesystem::create_directory_symlink(folder, dir.path() / "l");
  FakeAgent agent((dir.path() / "l" / "agent.sock").string(), FakeAgent::Behaviour::kReply,
                  std::string(ostrel::testing::kAllowReply));
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(ProbeEndpoint((folder / "agent.sock").string()), "");
  EXPECT_EQ(std::filesystem::current_path(), here);
  agent.Stop();
  EXPECT_EQ(agent.connections(), 1);
}

TEST(SetupEndpointProbe, SaysWhyNothingAccepts) {
  TempDir dir;
  EXPECT_NE(ProbeEndpoint((dir.path() / "absent.sock").string()), "");
  EXPECT_NE(ProbeEndpoint(dir.path().string()), "");  // a folder, not a socket
  const std::string too_long(sizeof(sockaddr_un{}.sun_path), 'a');
  EXPECT_EQ(ProbeEndpoint("/" + too_long).rfind("not probed", 0), 0U);
}

}  // namespace
