// SPDX-License-Identifier: Apache-2.0
// The set-up program's man page documents every host and every option that
// the program accepts (man_page_test checks that it renders cleanly).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "host/host.h"
#include "man_page_text.h"
#include "setup/command_line.h"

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

}  // namespace
