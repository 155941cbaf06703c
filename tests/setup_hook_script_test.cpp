// SPDX-License-Identifier: Apache-2.0
// The executable hook file: ours is recognised, a user's own script never is.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "setup/hook_script.h"

namespace {

using ostrel::setup::HookScript;
using ostrel::setup::HookScriptCommand;

constexpr std::string_view kCommand = "'/opt/a b/qz-ostrel-hook' --agent cline --endpoint /s";

TEST(SetupHookScript, ExecsTheCommandLine) {
  EXPECT_EQ(HookScript(kCommand), "#!/bin/sh\nexec " + std::string(kCommand) + "\n");
  EXPECT_EQ(HookScriptCommand(HookScript(kCommand)), std::string(kCommand));
}

TEST(SetupHookScript, OtherScriptsAreNotOurs) {
  const std::string ours = HookScript(kCommand);
  for (const std::string& script : {
           std::string(),
           "#!/bin/bash\nexec " + std::string(kCommand) + "\n",
           "#!/bin/sh\n" + std::string(kCommand) + "\n",
           ours + "echo more\n",
           "#!/bin/sh\nlog-call\n" + ours.substr(ours.find("exec")),
           std::string("#!/bin/sh\nexec /usr/bin/other-hook --agent cline\n"),
           ours.substr(0, ours.size() - 1),
       }) {
    EXPECT_EQ(HookScriptCommand(script), std::nullopt) << script;
  }
}

}  // namespace
