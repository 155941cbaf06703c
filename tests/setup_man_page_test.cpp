// The set-up program's man page documents every host and every option that
// the program accepts (man_page_test checks that it renders cleanly).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "process_runner.h"
#include "setup/command_line.h"
#include "setup/host_table.h"

namespace {

// The page as installed, with the project's version filled in.
constexpr std::string_view kManPage = OSTREL_MAN_DIR "/qz-ostrel-setup.1";

// Standard output and standard error of a shell command.
std::string RunShell(const std::string& command) {
  const auto result = ostrel::testing::RunProcess("/bin/sh", {"-c", command + " 2>&1"}, "");
  return result.out;
}

// The page as plain ASCII text without hyphenation, every run of blanks and
// line breaks made one space.
std::string Rendered() {
  const std::string text =
      RunShell("groff -man -Tascii -P-cbou -rHY=0 '" + std::string(kManPage) + "'");
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      flat += c;
    } else if (!flat.empty() && flat.back() != ' ') {
      flat += ' ';
    }
  }
  return flat;
}

TEST(SetupManPage, DocumentsEveryHostAndOption) {
  ASSERT_FALSE(RunShell("command -v groff").empty()) << "groff is needed to check the man pages";
  const std::string page = Rendered();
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
