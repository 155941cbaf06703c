// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_COMMAND_TABLE_H_
#define OSTREL_SETUP_COMMAND_TABLE_H_

#include <array>
#include <string>
#include <string_view>

#include "setup/command_line.h"

// The set-up tool's commands and options, which its command line is read
// by (command_line.cpp) and its usage and help are written from
// (command_help.cpp). Internal to the tool.
namespace ostrel::setup {

// What each command does, for the help.
struct CommandHelp {
  Command command;
  std::string_view name;
  std::string_view summary;
};

inline constexpr std::array<CommandHelp, 4> kCommandHelp = {{
    {Command::kInstall, "install", "register the hook with a host (safe to run again)"},
    {Command::kRemove, "remove", "take the hook's registration out of a host's files"},
    {Command::kStatus, "status", "show where the hook is registered and whether each is active"},
    {Command::kTest, "test", "run a host's registered hook on a sample call and tell what it did"},
}};

enum class Field {
  kHost,
  kEndpoint,
  kScope,
  kProjectDir,
  kRoot,
  kHook,
  kDryRun,
  kNoLock,
  kVerbose,
  kJson,
  kUrl,
  kExpect,
  kAsUser,
};

// One option: its name, what it sets, its value as the help shows it (empty
// for a switch), what it does and the commands that accept it.
struct OptionRule {
  std::string_view name;
  Field field;
  std::string_view value;
  std::string_view help;
  bool install;
  bool remove;
  bool status;
  bool test;
};

inline constexpr std::array<OptionRule, 13> kOptions = {{
    {"--host", Field::kHost, "<host>",
     "the agent host, or all (status: only this one; default all)", true, true, true, true},
    {"--endpoint", Field::kEndpoint, "<socket-path>",
     "the protection agent's socket (an absolute path)", true, false, false, false},
    {"--scope", Field::kScope, "<scope>",
     "whose files: user (the default), project or system (status: only this scope)", true, true,
     true, true},
    {"--project-dir", Field::kProjectDir, "<dir>",
     "the project's folder (default: the current folder)", true, true, true, true},
    {"--root", Field::kRoot, "<dir>", "write the system scope's files under this folder", true,
     true, true, false},
    {"--hook", Field::kHook, "<path>", "the hook program (default: the one beside this tool)", true,
     false, false, false},
    {"--dry-run", Field::kDryRun, "", "show the change without writing it", true, true, false,
     false},
    {"--no-lock", Field::kNoLock, "",
     "system scope: leave out the settings that stop users switching the hook off", true, false,
     false, false},
    {"--verbose", Field::kVerbose, "", "every detail, the whole reasons", false, false, true,
     false},
    {"--json", Field::kJson, "", "one JSON document", true, true, true, false},
    {"--url", Field::kUrl, "<address>", "the sample call's address (default https://example.com)",
     false, false, false, true},
    {"--expect", Field::kExpect, "allow|deny", "exit 1 unless the hook allows, or denies, the call",
     false, false, false, true},
    {"--as-user", Field::kAsUser, "<names>",
     "status, test of the system scope, by root: the users to judge it for or run the hook as",
     false, false, true, true},
}};

inline bool Accepts(const OptionRule& option, Command command) {
  switch (command) {
    case Command::kInstall:
      return option.install;
    case Command::kRemove:
      return option.remove;
    case Command::kStatus:
      return option.status;
    case Command::kTest:
      return option.test;
    case Command::kHelp:
    case Command::kVersion:
      return false;
  }
  return false;
}

// The hosts' ids, separated by ", ".
std::string HostNames();

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_COMMAND_TABLE_H_
