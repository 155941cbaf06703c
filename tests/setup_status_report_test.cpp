// SPDX-License-Identifier: Apache-2.0
// status's table: which lines it prints, how it writes HOME, and the
// closing line's wording.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "setup/registration/places.h"
#include "setup/status/report.h"

namespace {

using ostrel::setup::State;
using ostrel::setup::StatusFacts;

StatusFacts Facts(std::string_view host, State state, std::string file, std::string reason = {}) {
  StatusFacts facts;
  facts.host = host;
  facts.state = state;
  facts.file = file;
  facts.reason = std::move(reason);
  return facts;
}

TEST(SetupStatusReport, TableWritesHomeAsTildeOnlyForPathsUnderIt) {
  setenv("HOME", "/nonexistent/al/", 1);
  const std::vector<StatusFacts> facts = {
      Facts("claude", State::kActive, "/nonexistent/al/.claude/settings.json"),
      Facts("cursor", State::kNotRegistered, "/nonexistent/al/.cursor/hooks.json"),
      Facts("gemini", State::kFileRefused, "/nonexistent/alice/.gemini/settings.json",
            "is not valid JSON"),
  };
  EXPECT_EQ(
      ostrel::setup::TableReport(facts, ostrel::Hosts().first(4), ostrel::setup::ReadPlaces().home),
      "claude (user)  ~/.claude/settings.json                   active\n"
      "gemini (user)  /nonexistent/alice/.gemini/settings.json  file refused: is not "
      "valid JSON\n"
      "protected: claude (user); not protected: gemini\n");
  EXPECT_EQ(ostrel::setup::StatusExit(facts, false), 1);
}

TEST(SetupStatusReport, ClosingLineSaysWhenNothingIsRegisteredOrActive) {
  setenv("HOME", "/nonexistent/al", 1);
  const std::vector<StatusFacts> none = {
      Facts("claude", State::kNotRegistered, "/nonexistent/al/.claude/settings.json")};
  EXPECT_EQ(
      ostrel::setup::TableReport(none, ostrel::Hosts().first(1), ostrel::setup::ReadPlaces().home),
      "nothing registered; no agent host is set up for this user\n");
  EXPECT_EQ(ostrel::setup::StatusExit(none, false), 0);
  EXPECT_EQ(ostrel::setup::StatusExit(none, true), 1);
  const std::vector<StatusFacts> stopped = {Facts("claude", State::kAgentNotListening,
                                                  "/nonexistent/al/.claude/settings.json",
                                                  "/run/a.sock: Connection refused")};
  EXPECT_EQ(ostrel::setup::TableReport(stopped, ostrel::Hosts().first(1),
                                       ostrel::setup::ReadPlaces().home),
            "claude (user)  ~/.claude/settings.json  agent not listening: /run/a.sock: Connection "
            "refused\n"
            "protected: none; not protected: claude\n");
}

}  // namespace

// Given a width, a row whose reason does not fit is cut to it, the state's
// name kept whole, and a note under the table says where the whole reason is.
TEST(SetupStatusReport, TableCutsReasonsToTheWidth) {
  setenv("HOME", "/nonexistent/al", 1);
  const std::string reason = "turned off for this user: " + std::string(200, 'x');
  const std::vector<StatusFacts> facts = {
      Facts("gemini", State::kInactive, "/nonexistent/al/.gemini/settings.json", reason)};
  const std::string home = ostrel::setup::ReadPlaces().home;
  const std::string cut = ostrel::setup::TableReport(facts, ostrel::Hosts(), home, 80);
  const std::string first = cut.substr(0, cut.find('\n'));
  EXPECT_EQ(first.size(), 80u) << cut;
  EXPECT_TRUE(first.starts_with("gemini (user)  ~/.gemini/settings.json  inactive: turned off"))
      << cut;
  EXPECT_TRUE(first.ends_with(": x...")) << cut;
  EXPECT_NE(cut.find("\n(reasons cut to fit a line: --verbose shows them whole)\n"),
            std::string::npos)
      << cut;
  const std::string whole = ostrel::setup::TableReport(facts, ostrel::Hosts(), home);
  EXPECT_NE(whole.find(reason + "\n"), std::string::npos);
  EXPECT_EQ(whole.find("reasons cut"), std::string::npos);
}
