// SPDX-License-Identifier: Apache-2.0
// The man pages, as installed (with the project's version filled in), render
// cleanly and document each program's command line as the program accepts it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/options.h"
#include "man_page_text.h"

namespace {

using ostrel::testing::GroffInstalled;
using ostrel::testing::ManPagePath;
using ostrel::testing::RenderedManPage;
using ostrel::testing::RunShell;

struct ManPage {
  std::string_view program;
  // The program's usage line without its "usage: " prefix.
  std::string_view synopsis;
  std::vector<std::string_view> sections;
};

const ManPage kPages[] = {
    {"qz-ostrel-hook",
     ostrel::cmdline::kHookSynopsis,
     {"--agent id", "--endpoint socket-path", "--endpoint-hex hex", "HOST IDS", "STANDARD INPUT",
      "STANDARD OUTPUT", "STANDARD ERROR", "THE REQUEST AND THE REPLY", "EXIT STATUS", "Always 0",
      "FAILING OPEN", "-h, --help", "--version", "SEE ALSO"}},
    {"qz-ostrel-urls",
     ostrel::cmdline::kDryRunSynopsis,
     {"--agent id", "--endpoint socket-path", "--endpoint-hex hex", "STANDARD OUTPUT",
      "STANDARD ERROR", "EXIT STATUS", "0, or 2 when", "--version", "SEE ALSO"}},
    {"qz-ostrel-setup",
     "qz-ostrel-setup install --host <host> --endpoint <socket-path>",
     {"COMMANDS", "OPTIONS", "FILES", "EXIT STATUS", "help, -h, --help", "--version", "SEE ALSO"}},
};

// groff renders every page; without it the pages go unchecked, which is a
// failure where the documentation is built.
TEST(ManPage, RendersWithoutWarnings) {
  ASSERT_TRUE(GroffInstalled()) << "groff is needed to check the man pages";
  for (const ManPage& page : kPages) {
    SCOPED_TRACE(page.program);
    // All warnings on, output discarded: whatever is printed is a complaint.
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + ManPagePath(page.program) + "'"), "");
  }
}

TEST(ManPage, DocumentsTheCommandLine) {
  ASSERT_TRUE(GroffInstalled()) << "groff is needed to check the man pages";
  for (const ManPage& page : kPages) {
    SCOPED_TRACE(page.program);
    const std::string text = RenderedManPage(page.program);
    EXPECT_NE(text.find(page.synopsis), std::string::npos) << text;
    for (const std::string_view section : page.sections) {
      EXPECT_NE(text.find(section), std::string::npos) << "missing: " << section;
    }
  }
}

TEST(ManPage, CarriesTheProjectVersion) {
  ASSERT_TRUE(GroffInstalled()) << "groff is needed to check the man pages";
  for (const ManPage& page : kPages) {
    SCOPED_TRACE(page.program);
    EXPECT_NE(RenderedManPage(page.program).find("qz-ostrel-hook " OSTREL_VERSION),
              std::string::npos);
  }
}

}  // namespace
