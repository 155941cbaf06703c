// SPDX-License-Identifier: Apache-2.0
// The executable hook file: ours is recognised, also with comments added by
// hand, and a user's own script never is.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "setup/registration/hook_script.h"

namespace {

using ostrel::setup::HookScript;
using ostrel::setup::HookScriptCommand;

constexpr std::string_view kCommand = "'/opt/a b/qz-ostrel-hook' --agent cline --endpoint /s";

TEST(SetupHookScript, ExecsTheCommandLine) {
  const std::string script = HookScript(kCommand);
  EXPECT_EQ(script, "#!/bin/sh\nexec " + std::string(kCommand) + "\n");
  const auto found = HookScriptCommand(script);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->command, kCommand);
  EXPECT_EQ(script.substr(found->line.begin, found->line.end - found->line.begin),
            "exec " + std::string(kCommand));
}

TEST(SetupHookScript, CommentsAndBlankLinesAddedByHandStillLeaveItOurs) {
  for (const std::string& script : {
           "#!/bin/sh\n# checks every URL\nexec " + std::string(kCommand) + "\n",
           "#!/bin/sh\n\n  exec " + std::string(kCommand) + "\n# end\n",
           "#!/bin/sh\n" + std::string(kCommand),
       }) {
    const auto found = HookScriptCommand(script);
    ASSERT_TRUE(found.has_value()) << script;
    EXPECT_EQ(found->command, kCommand);
  }
}

TEST(SetupHookScript, OtherScriptsAreNotOurs) {
  const std::string ours = HookScript(kCommand);
  for (const std::string& script : {
           std::string(),
           "#!/bin/bash\nexec " + std::string(kCommand) + "\n",
           ours + "echo more\n",
           "#!/bin/sh\nlog-call\n" + ours.substr(ours.find("exec")),
           std::string("#!/bin/sh\nexec /usr/bin/other-hook --agent cline\n"),
           "#!/bin/sh\nexec " + std::string(kCommand) + " || exit 2\n",
       }) {
    EXPECT_EQ(HookScriptCommand(script), std::nullopt) << script;
  }
}

}  // namespace
