// The man page renders cleanly and documents the command line as the hook
// accepts it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kManPage = OSTREL_SOURCE_DIR "/docs/qz-ostrel-hook.1";

// The hook's usage line without its "usage: " prefix.
constexpr std::string_view kSynopsis =
    "qz-ostrel-hook --agent <id> (--endpoint <socket-path> | --endpoint-hex <hex of it>)";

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

bool Installed(std::string_view program) {
  return !RunShell("command -v " + std::string(program)).empty();
}

// Some groff set-ups print hyphens as U+2010 and minus signs as U+2212; the
// page's text is compared with plain ASCII hyphen-minus.
std::string AsciiHyphens(std::string text) {
  for (const std::string_view dash : {"\u2010", "\u2212"}) {
    for (std::size_t at = text.find(dash); at != std::string::npos; at = text.find(dash, at)) {
      text.replace(at, dash.size(), "-");
    }
  }
  return text;
}

std::string Rendered() {
  return AsciiHyphens(RunShell("MANWIDTH=80 man -l --no-hyphenation --no-justification '" +
                               std::string(kManPage) + "'"));
}

TEST(ManPage, RendersWithoutWarnings) {
  if (!Installed("man")) GTEST_SKIP() << "man is not installed";
  EXPECT_EQ(Rendered().find("warning"), std::string::npos) << Rendered();
  if (Installed("groff")) {
    // All warnings on, output discarded: whatever is printed is a complaint.
    EXPECT_EQ(RunShell("groff -man -Tutf8 -ww -z '" + std::string(kManPage) + "'"), "");
  }
}

TEST(ManPage, DocumentsTheCommandLine) {
  if (!Installed("man")) GTEST_SKIP() << "man is not installed";
  const std::string page = Rendered();
  constexpr auto kExpected = std::to_array<std::string_view>({
      kSynopsis,
      "--agent id",
      "--endpoint socket-path",
      "--endpoint-hex hex",
      "HOST IDS",
      "STANDARD INPUT",
      "STANDARD OUTPUT",
      "STANDARD ERROR",
      "THE REQUEST AND THE REPLY",
      "EXIT STATUS",
      "Always 0",
      "FAILING OPEN",
      "SEE ALSO",
  });
  for (const std::string_view text : kExpected) {
    EXPECT_NE(page.find(text), std::string::npos) << "missing: " << text;
  }
}

}  // namespace
