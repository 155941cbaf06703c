// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/hook_script.h"

#include "setup/registration/hook_command.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kShebang = "#!/bin/sh";
constexpr std::string_view kLineBlanks = " \t\r";
constexpr char kComment = '#';

}  // namespace

std::string HookScript(std::string_view command) {
  std::string script(kShebang);
  script += '\n';
  script += kExec;
  script += command;
  script += '\n';
  return script;
}

std::optional<ScriptCommand> HookScriptCommand(std::string_view script,
                                               std::string_view hook_path) {
  std::optional<ScriptCommand> found;
  std::size_t at = 0;
  bool first = true;
  while (at < script.size()) {
    const std::size_t newline = script.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? script.size() : newline;
    const std::string_view line = script.substr(at, end - at);
    const std::size_t start = line.find_first_not_of(kLineBlanks);
    if (first) {
      if (line != kShebang) return std::nullopt;
      first = false;
    } else if (start != std::string_view::npos && line[start] != kComment) {
      if (found || !ReadOurCommand(line, hook_path)) return std::nullopt;
      std::string_view command = line.substr(start);
      if (command.starts_with(kExec)) command.remove_prefix(kExec.size());
      found = ScriptCommand{std::string(command), Span{at, end}};
    }
    at = end + 1;
  }
  return found;
}

}  // namespace ostrel::setup
