// SPDX-License-Identifier: Apache-2.0
// What install and remove report per host: the result word, the reason
// taken from standard error, and the host's lines.

#include <gtest/gtest.h>

#include <string>

#include "setup/edit_report.h"

namespace {

using ostrel::setup::Outcome;

TEST(SetupEditReport, ResultAndReasonOfAnOutcome) {
  const struct {
    Outcome outcome;
    std::string result;
    std::string reason;
  } cases[] = {
      {{0, false, "already installed, nothing to change: /f\n", ""}, "unchanged", ""},
      {{0, true, "installed: /f\n", "qz-ostrel-setup: warning: nothing listens\n"},
       "changed",
       "warning: nothing listens"},
      {{1, true, "", "qz-ostrel-setup: /f: registered but inactive: off\n"},
       "refused",
       "/f: registered but inactive: off"},
      {{1, false, "", "qz-ostrel-setup: first\n\nqz-ostrel-setup: second\n"},
       "refused",
       "first; second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome.err);
    EXPECT_EQ(ostrel::setup::ResultOf(c.outcome), c.result);
    EXPECT_EQ(ostrel::setup::ReasonOf(c.outcome), c.reason);
  }
  EXPECT_EQ(ostrel::setup::Prefixed("kilo", "a\nb\n"), "kilo: a\nkilo: b\n");
  EXPECT_EQ(ostrel::setup::Prefixed("kilo", ""), "");
}

}  // namespace
