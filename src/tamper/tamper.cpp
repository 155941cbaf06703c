// SPDX-License-Identifier: Apache-2.0
#include "tamper/tamper.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

// The members of a shell tool's input that hold its command lines: the
// hosts' "command", and Cline's list of "commands".
constexpr auto kCommandMembers = std::to_array<std::string_view>({"command", "commands"});

bool IsCommandMember(std::string_view name) {
  return std::find(kCommandMembers.begin(), kCommandMembers.end(), name) != kCommandMembers.end();
}

bool CommandLineTurnsOff(std::string_view text) {
  return MayNameProtection(text) && CommandTurnsProtectionOff(text);
}

}  // namespace

bool WouldTurnProtectionOff(const ToolCall& call) {
  if (IsFileTool(call.tool_name)) return FileToolTurnsProtectionOff(call);
  if (!IsShellTool(call.tool_name)) return false;
  // A call whose members are recorded holds every string of its input, the
  // members' names and texts such as a description among them: only the
  // command members are command lines. Otherwise the list holds the command
  // alone.
  if (!call.members.empty()) {
    return std::any_of(call.members.begin(), call.members.end(), [&](const InputMember& member) {
      return member.name < call.strings.size() && member.value < call.strings.size() &&
             IsCommandMember(call.strings[member.name]) &&
             CommandLineTurnsOff(call.strings[member.value]);
    });
  }
  return std::any_of(call.strings.begin(), call.strings.end(), CommandLineTurnsOff);
}

}  // namespace ostrel::tamper
