// The man pages, as installed (with the project's version filled in), render
// cleanly and document each program's command line as the program accepts it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ManPage {
  std::string_view program;
  // The program's usage line without its "usage: " prefix.
  std::string_view synopsis;
  std::vector<std::string_view> sections;
};

const ManPage kPages[] = {
    {"qz-ostrel-hook",
     "qz-ostrel-hook --agent <id> (--endpoint <socket-path> | --endpoint-hex <hex of it>)",
     {"--agent id", "--endpoint socket-path", "--endpoint-hex hex", "HOST IDS", "STANDARD INPUT",
      "STANDARD OUTPUT", "STANDARD ERROR", "THE REQUEST AND THE REPLY", "EXIT STATUS", "Always 0",
      "FAILING OPEN", "SEE ALSO"}},
    {"qz-ostrel-urls",
     "qz-ostrel-urls --agent <id> [--endpoint <socket-path> | --endpoint-hex <hex of it>] < "
     "event.json",
     {"--agent id", "--endpoint socket-path", "--endpoint-hex hex", "STANDARD OUTPUT",
      "STANDARD ERROR", "EXIT STATUS", "Always 0", "SEE ALSO"}},
    {"qz-ostrel-setup",
     "qz-ostrel-setup install --host <host> --endpoint <socket-path>",
     {"COMMANDS", "OPTIONS", "FILES", "EXIT STATUS", "SEE ALSO"}},
};

std::string PagePath(std::string_view program) {
  return std::string(OSTREL_MAN_DIR) + "/" + std::string(program) + ".1";
}

// Standard output and standard error of a shell command.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

bool GroffInstalled() { return !RunShell("command -v groff").empty(); }

// The page as plain ASCII text without hyphenation, every run of blanks and
// line breaks made one space, so that filled and justified lines compare
// as the text they hold.
std::string Rendered(std::string_view program) {
  const std::string text =
      RunShell("groff -man -Tascii -P-cbou -rHY=0 '" + PagePath(program) + "'");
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

// groff renders every page; without it the pages go unchecked, which is a
// failure where the documentation is built.
TEST(ManPage, RendersWithoutWarnings) {
  ASSERT_TRUE(GroffInstalled()) << "groff is needed to check the man pages";
  for (const ManPage& page : kPages) {
    SCOPED_TRACE(page.program);
    // All warnings on, output discarded: whatever is printed is a complaint.
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + PagePath(page.program) + "'"), "");
  }
}

TEST(ManPage, DocumentsTheCommandLine) {
  ASSERT_TRUE(GroffInstalled()) << "groff is needed to check the man pages";
  for (const ManPage& page : kPages) {
    SCOPED_TRACE(page.program);
    const std::string text = Rendered(page.program);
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
    EXPECT_NE(Rendered(page.program).find("qz-ostrel-hook " OSTREL_VERSION), std::string::npos);
  }
}

}  // namespace
