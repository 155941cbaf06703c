// SPDX-License-Identifier: Apache-2.0
#include "setup/hook_script.h"

#include "setup/hook_command.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kShebang = "#!/bin/sh\n";
constexpr std::string_view kExec = "exec ";

}  // namespace

std::string HookScript(std::string_view command) {
  std::string script(kShebang);
  script += kExec;
  script += command;
  script += '\n';
  return script;
}

std::optional<std::string> HookScriptCommand(std::string_view script) {
  if (!script.starts_with(kShebang)) return std::nullopt;
  script.remove_prefix(kShebang.size());
  if (!script.starts_with(kExec) || !script.ends_with('\n')) return std::nullopt;
  script.remove_prefix(kExec.size());
  script.remove_suffix(1);
  if (script.find('\n') != std::string_view::npos || !NamesOurHook(script)) return std::nullopt;
  return std::string(script);
}

}  // namespace ostrel::setup
