// SPDX-License-Identifier: Apache-2.0
// The set-up program's man page documents every host and every option that
// the program accepts (man_page_test checks that it renders cleanly).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "man_page_text.h"
#include "setup/command_line.h"
#include "setup/host_table.h"

namespace {

TEST(SetupManPage, DocumentsEveryHostAndOption) {
  ASSERT_TRUE(ostrel::testing::GroffInstalled()) << "groff is needed to check the man pages";
  const std::string page = ostrel::testing::RenderedManPage("qz-ostrel-setup");
  for (const ostrel::setup::HostSpec& host : ostrel::setup::kHosts) {
    EXPECT_NE(page.find(std::string(host.name) + " "), std::string::npos) << host.name;
    EXPECT_NE(page.find(host.user_file), std::string::npos) << host.user_file;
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
