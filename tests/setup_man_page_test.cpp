// The set-up program's man page renders cleanly and documents every host and
// every option that the program accepts.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "process_runner.h"
#include "setup/command_line.h"
#include "setup/host_table.h"

namespace {

constexpr std::string_view kManPage = OSTREL_SOURCE_DIR "/docs/qz-ostrel-setup.1";

// Standard output and standard error of a shell command.
std::string RunShell(const std::string& command) {
  const auto result = ostrel::testing::RunProcess("/bin/sh", {"-c", command + " 2>&1"}, "");
  return result.out;
}

bool Installed(std::string_view program) {
  return !RunShell("command -v " + std::string(program)).empty();
}

// Unicode hyphens and minus signs that some groff set-ups print.
constexpr std::string_view kDashes[] = {"\u2010", "\u2212"};

// Rendered without hyphenation, with those dashes made ASCII hyphen-minus.
std::string Rendered() {
  const std::string text = RunShell("MANWIDTH=80 man -l --no-hyphenation --no-justification '" +
                                    std::string(kManPage) + "'");
  std::string ascii;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t dash_size = 0;
    for (const std::string_view dash : kDashes) {
      if (std::string_view(text).substr(at).starts_with(dash)) dash_size = dash.size();
    }
    ascii += dash_size == 0 ? text[at] : '-';
    at += dash_size == 0 ? 1 : dash_size;
  }
  return ascii;
}

TEST(SetupManPage, RendersWithoutWarnings) {
  if (!Installed("man")) GTEST_SKIP() << "man is not installed";
  EXPECT_EQ(Rendered().find("warning"), std::string::npos) << Rendered();
  if (Installed("groff")) {
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + std::string(kManPage) + "'"), "");
  }
}

TEST(SetupManPage, DocumentsEveryHostAndOption) {
  if (!Installed("man")) GTEST_SKIP() << "man is not installed";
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
