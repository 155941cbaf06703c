// SPDX-License-Identifier: Apache-2.0
#include "tamper/tamper.h"

#include <algorithm>
#include <string>

#include "host/host.h"
#include "tamper/file_tools.h"
#include "tamper/name_filter.h"
#include "tamper/shell_tamper.h"

namespace ostrel::tamper {
namespace {

// A tool whose input is a command line: the shell tools the URL check reads
// by their command, and each host's own shell tool as its events name it.
bool IsShellTool(std::string_view tool_name) {
  if (IsCommandTool(tool_name)) return true;
  const auto hosts = Hosts();
  return std::any_of(hosts.begin(), hosts.end(), [tool_name](const Host& host) {
    return host.setup.shell_tool.name == tool_name;
  });
}

}  // namespace

bool WouldTurnProtectionOff(const ToolCall& call) {
  if (IsFileTool(call.tool_name)) return FileToolTurnsProtectionOff(call);
  if (!IsShellTool(call.tool_name)) return false;
  return std::any_of(call.strings.begin(), call.strings.end(), [](const std::string& text) {
    return MayNameProtection(text) && CommandTurnsProtectionOff(text);
  });
}

}  // namespace ostrel::tamper
