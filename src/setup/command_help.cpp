// SPDX-License-Identifier: Apache-2.0
// The set-up tool's usage line and help, written from its table of
// commands and options.
#include <optional>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "host/host.h"
#include "setup/command_line.h"
#include "setup/command_table.h"
#include "setup/registration/named.h"
#include "setup/registration/scope.h"

namespace ostrel::setup {
namespace {

// The help's options start in this column.
constexpr std::size_t kHelpColumn = 28;
// The commands' summaries start in this column.
constexpr std::size_t kCommandColumn = 11;

constexpr std::string_view kExitStatusHelp =
    "exit status: 0 done; 1 refused, or for status and test not active or not as\n"
    "expected; 2 a usage error\n";

// The options every command and the program itself take, for the help.
constexpr OptionRule kHelpOption{"-h, --help", Field::kHost, "",    "print this help",
                                 false,        false,        false, false};
constexpr OptionRule kVersionOption{"--version", Field::kHost, "",    "print the version",
                                    false,       false,        false, false};

const CommandHelp& HelpOf(Command command) {
  for (const CommandHelp& entry : kCommandHelp) {
    if (entry.command == command) return entry;
  }
  return kCommandHelp.front();
}

// The command's options after its name, as its usage line shows them.
std::string Synopsis(Command command) {
  const std::string scope = "[--scope " + JoinedNames(kScopeNames, "|") + "]";
  switch (command) {
    case Command::kInstall:
      return "install --host <host> --endpoint <socket-path> " + scope +
             " [--project-dir <dir>] [--root <dir>] [--hook <path>] [--no-lock] [--dry-run] "
             "[--json]";
    case Command::kRemove:
      return "remove --host <host> " + scope +
             " [--project-dir <dir>] [--root <dir>] [--dry-run] [--json]";
    case Command::kStatus:
      return "status [--host <host>] " + scope +
             " [--project-dir <dir>] [--root <dir>] [--as-user <names>] [--verbose | --json]";
    case Command::kTest:
      return "test --host <host> " + scope +
             " [--project-dir <dir>] [--url <address>] [--expect allow|deny] [--as-user <name>]";
    case Command::kHelp:
    case Command::kVersion:
      break;
  }
  return {};
}

// "  --host <host>   the agent host", a line of the help.
std::string OptionLine(const OptionRule& option) {
  std::string line(2, ' ');
  line.append(option.name);
  if (!option.value.empty()) line.append(" ").append(option.value);
  line.append(line.size() + 1 < kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
  return line.append(option.help).append("\n");
}

}  // namespace

std::string HostNames() {
  std::string names;
  for (const Host& host : Hosts()) {
    if (!names.empty()) names += ", ";
    names += host.id;
  }
  return names;
}

std::string UsageText() {
  std::string text;
  for (const CommandHelp& entry : kCommandHelp) {
    text.append(text.empty() ? "usage: " : "       ").append(cmdline::kSetupProgram).append(" ");
    text.append(Synopsis(entry.command)).append("\n");
  }
  return text + "hosts: " + HostNames() + "\n";
}

std::string HelpText(std::optional<Command> command) {
  std::string text;
  if (command) {
    const CommandHelp& entry = HelpOf(*command);
    text.append("usage: ").append(cmdline::kSetupProgram).append(" ");
    text.append(Synopsis(*command)).append("\n\n").append(entry.summary).append("\n\noptions:\n");
    for (const OptionRule& option : kOptions) {
      if (Accepts(option, *command)) text += OptionLine(option);
    }
    text += OptionLine(kHelpOption);
    return text.append("hosts: ").append(HostNames()).append("\n").append(kExitStatusHelp);
  }
  text = UsageText() + "\ncommands:\n";
  for (const CommandHelp& entry : kCommandHelp) {
    text.append(2, ' ').append(entry.name).append(kCommandColumn - 2 - entry.name.size(), ' ');
    text.append(entry.summary).append("\n");
  }
  text += "\noptions:\n";
  for (const OptionRule& option : kOptions) text += OptionLine(option);
  text += OptionLine(kHelpOption);
  text += OptionLine(kVersionOption);
  text.append("\n")
      .append(cmdline::kSetupProgram)
      .append(" <command> --help shows a command's options.\n");
  return text.append(kExitStatusHelp);
}

}  // namespace ostrel::setup
