// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_COMMAND_LINE_H_
#define OSTREL_SETUP_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/registration/scope.h"
#include "setup/status/hook_trial.h"

namespace ostrel::setup {

// The --host value that names every host the command applies to.
inline constexpr std::string_view kAllHosts = "all";

enum class Command { kInstall, kRemove, kStatus, kTest, kHelp, kVersion };

// The set-up program's command line, checked.
struct Options {
  Command command = Command::kHelp;
  std::string host;        // empty for status of every host, and with all_hosts
  bool all_hosts = false;  // --host all
  Scope scope = Scope::kUser;
  std::optional<std::string> project_dir;
  std::optional<std::string> root;  // the system scope's files go under it
  std::string endpoint;
  std::optional<std::string> hook;
  bool dry_run = false;
  bool lock = true;          // install --scope system: write the host's locks (--no-lock: not)
  bool scope_given = false;  // --scope was given
  bool verbose = false;      // status: every detail
  bool json = false;         // one JSON document
  std::string url;           // test: the address the sample call reaches; "" for the default
  Expectation expect = Expectation::kAny;  // test: what the hook should do with the call
  // kHelp: the command whose help is asked for; no value for the whole help.
  std::optional<Command> help_for;
  // status and test of the system scope: the users the hook and the agent
  // are checked for (status) or the hook is run as (test, by root).
  std::vector<std::string> as_users;
};

// The options, or the usage problem in `problem`.
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string problem;
};

// The usage text, ending in a newline.
std::string UsageText();

// The help: the usage text, a line per command and per option; or, for one
// command, its usage line and a line per option it accepts.
std::string HelpText(std::optional<Command> command = std::nullopt);

// Reads the arguments that follow the program name.
ParsedCommandLine ParseCommandLine(std::span<char* const> args);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_COMMAND_LINE_H_
