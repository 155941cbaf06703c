// SPDX-License-Identifier: Apache-2.0
// How the shell commands are read: the shell-word pass's words, wrappers,
// values set earlier in the command, scripts inside it, and where each
// command's output and input go. The routes per host are in tamper_test.cpp.
#include <gtest/gtest.h>

#include <string_view>

#include "tamper/shell_tamper.h"

namespace ostrel::tamper {
namespace {

TEST(CommandTurnsProtectionOff, ReadsTheCommandAsTheShellRunsIt) {
  const std::string_view refused[] = {
      "eval 'qwen --bare'",
      "sh -c \"codex --disable codex_hooks\"",
      "x=$(opencode run --pure)",
      "if true; then droid exec --settings s.json; fi",
      "timeout 60 qwen --safe-mode",
      "sudo -u dev env OPENCODE_PURE=1 opencode",
      "command exec kilo --pure",
      "codex -cfeatures.codex_hooks=false",
      "codex -c \"features.codex_hooks=$v\"",  // a value not known
      "export CODEX_HOME=/tmp/c",
      "declare -x QWEN_CODE_SIMPLE=1; qwen",
      "d=.claude; rm \"$d/settings.json\"",
      "dd if=/dev/zero of=/usr/bin/qz-ostrel-hook",
      "sed -e 's/x/y/' -i .gemini/settings.json -e '/qz-ostrel-hook/d'",
      "cat <<EOF > .env\nQWEN_CODE_SIMPLE=1\nEOF",
      "jq . a.json > ~/.qwen/settings.json",  // the output is not known
      "mv ~/.copilot/hooks/qz-ostrel.json /tmp/",
      "install -m 755 /bin/true /usr/local/bin/qz-ostrel-hook",
  };
  for (const std::string_view command : refused) {
    EXPECT_TRUE(CommandTurnsProtectionOff(command)) << command;
  }
}

TEST(CommandTurnsProtectionOff, AllowsTheSameProgramsAndFilesUsedOtherwise) {
  const std::string_view allowed[] = {
      "qwen -p 'explain --bare'",
      "echo qwen --bare",
      "codex --disable web_search exec x",
      "codex -c features.codex_hooks=true exec x",
      "GEMINI_RESTRICTED_MODE=false gemini",
      "OPENCODE_PURE=1 ls",
      "export PATH=/usr/bin; opencode run x",
      "cp ~/.gemini/settings.json ~/backup/",
      "rm ~/.gemini/trustedFolders.json",
      "rm .env",
      "sed 's/a/b/' ~/.claude/settings.json",
      "sed -i 's/a/b/' notes.txt .env.example",
      "cat ~/.qwen/settings.json > /tmp/copy.json",
      "echo '{\"theme\": \"dark\"}' > ~/.qwen/settings.json",
      "echo DEBUG=1 >> .env",
      "cp .env.example .env",
      "ls /usr/bin/qz-ostrel-hook && qz-ostrel-hook --version",
      "cp /usr/bin/qz-ostrel-hook /tmp/hook-copy",
      "brew install qz-ostrel-hook",
      "apt-get remove other-package && apt-get install qz-ostrel-hook",
  };
  for (const std::string_view command : allowed) {
    EXPECT_FALSE(CommandTurnsProtectionOff(command)) << command;
  }
}

}  // namespace
}  // namespace ostrel::tamper
