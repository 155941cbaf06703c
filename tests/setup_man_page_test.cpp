// SPDX-License-Identifier: Apache-2.0
// The set-up program's man page documents every host and every option that
// the program accepts (man_page_test checks that it renders cleanly).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "man_page_text.h"
#include "setup/command_line.h"
#include "setup/status/report.h"

namespace {

TEST(SetupManPage, DocumentsEveryHostAndOption) {
  ASSERT_TRUE(ostrel::testing::GroffInstalled()) << "groff is needed to check the man pages";
  const std::string page = ostrel::testing::RenderedManPage("qz-ostrel-setup");
  for (const ostrel::Host& host : ostrel::Hosts()) {
    EXPECT_NE(page.find(std::string(host.id) + " "), std::string::npos) << host.id;
    EXPECT_NE(page.find(host.setup.user_file), std::string::npos) << host.setup.user_file;
  }
  std::istringstream usage(ostrel::setup::UsageText());
  for (std::string word; usage >> word;) {
    if (word.starts_with("--") || word.starts_with("[--")) {
      const std::string option = word.substr(word.find("--"));
      EXPECT_NE(page.find(option.substr(0, option.find(']'))), std::string::npos) << option;
    }
  }
}

// Every state status reports and every member of its JSON document.
TEST(SetupManPage, DocumentsTheStatusReport) {
  ASSERT_TRUE(ostrel::testing::GroffInstalled()) << "groff is needed to check the man pages";
  const std::string page = ostrel::testing::RenderedManPage("qz-ostrel-setup");
  for (const ostrel::setup::Named<ostrel::setup::State>& state : ostrel::setup::kStateNames) {
    EXPECT_NE(page.find(state.name), std::string::npos) << state.name;
  }
  ostrel::setup::StatusFacts active;
  active.host = ostrel::Hosts().front().id;
  active.state = ostrel::setup::State::kActive;
  const std::vector<ostrel::setup::StatusFacts> facts = {active};
  const nlohmann::json report =
      nlohmann::json::parse(ostrel::setup::JsonReport(facts, ostrel::Hosts().first(1), true));
  ASSERT_EQ(report["protected"].size(), 1U);
  for (const nlohmann::json& object : {report, report["entries"][0], report["protected"][0]}) {
    for (const auto& member : object.items()) {
      EXPECT_NE(page.find(" " + member.key() + " "), std::string::npos) << member.key();
    }
  }
}

}  // namespace
