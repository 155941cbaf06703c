// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_MAN_PAGE_TEXT_H_
#define OSTREL_TESTS_MAN_PAGE_TEXT_H_

// The installed man pages as text: rendered by groff, for tests that look for
// what a page says.

#include <string>
#include <string_view>

#include "process_runner.h"

namespace ostrel::testing {

// The path of `program`'s page as installed, with the project's version filled in.
inline std::string ManPagePath(std::string_view program) {
  return std::string(OSTREL_MAN_DIR) + "/" + std::string(program) + ".1";
}

// Standard output and standard error of a shell command.
inline std::string RunShell(const std::string& command) {
  return RunProcess("/bin/sh", {"-c", command + " 2>&1"}, "").out;
}

inline bool GroffInstalled() { return !RunShell("command -v groff").empty(); }

// `program`'s page as plain ASCII text without hyphenation, every run of
// blanks and line breaks made one space, so that filled and justified lines
// compare as the text they hold.
inline std::string RenderedManPage(std::string_view program) {
  const std::string text =
      RunShell("groff -man -Tascii -P-cbou -rHY=0 '" + ManPagePath(program) + "'");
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

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_MAN_PAGE_TEXT_H_
