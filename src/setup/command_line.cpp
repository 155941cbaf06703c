// SPDX-License-Identifier: Apache-2.0
#include "setup/command_line.h"

#include <pwd.h>

#include <array>

#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "host/host.h"
#include "setup/registration/named.h"
#include "setup/registration/system_scope.h"
#include "setup/status/endpoint_probe.h"

namespace ostrel::setup {
namespace {

// The words that name a command; -h and --help are read as "help".
constexpr std::array<Named<Command>, 7> kCommands = {{
    {"install", Command::kInstall},
    {"remove", Command::kRemove},
    {"status", Command::kStatus},
    {"test", Command::kTest},
    {"help", Command::kHelp},
    {cmdline::kHelpLong, Command::kHelp},
    {cmdline::kHelpShort, Command::kHelp},
}};

// What each command does, for the help.
struct CommandHelp {
  Command command;
  std::string_view name;
  std::string_view summary;
};

constexpr std::array<CommandHelp, 4> kCommandHelp = {{
    {Command::kInstall, "install", "register the hook with a host (safe to run again)"},
    {Command::kRemove, "remove", "take the hook's registration out of a host's files"},
    {Command::kStatus, "status", "show where the hook is registered and whether each is active"},
    {Command::kTest, "test", "run a host's registered hook on a sample call and tell what it did"},
}};

// How `test --expect` names what the hook should do.
constexpr std::array<Named<Expectation>, 2> kExpectations = {{
    {"allow", Expectation::kAllow},
    {"deny", Expectation::kDeny},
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

constexpr std::array<OptionRule, 13> kOptions = {{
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

bool Accepts(const OptionRule& option, Command command) {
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

ParsedCommandLine Problem(std::string text) {
  ParsedCommandLine result;
  result.problem = std::move(text);
  return result;
}

std::string HostNames() {
  std::string names;
  for (const Host& host : Hosts()) {
    if (!names.empty()) names += ", ";
    names += host.id;
  }
  return names;
}

// The comma-separated user names of --as-user, each one an account here.
std::string ReadUsers(std::string_view value, std::vector<std::string>& users) {
  while (true) {
    const std::size_t end = value.find(',');
    const std::string name(value.substr(0, end));
    if (name.empty()) return "--as-user needs user names, separated by commas";
    if (getpwnam(name.c_str()) == nullptr) return "there is no user named " + name;
    users.push_back(name);
    if (end == std::string_view::npos) return {};
    value.remove_prefix(end + 1);
  }
}

// Sets one field; a problem text when the value is not acceptable.
std::string SetField(Options& options, Field field, std::string_view value) {
  switch (field) {
    case Field::kHost:
      if (value == kAllHosts) {
        options.all_hosts = true;
        return {};
      }
      if (FindHost(value) == nullptr) {
        return "unknown host \"" + std::string(value) + "\" (hosts: " + HostNames() + ")";
      }
      options.host = value;
      return {};
    case Field::kEndpoint:
      if (!value.starts_with('/')) {
        return "the endpoint must be an absolute socket path, not \"" + std::string(value) + "\"";
      }
      if (std::string problem = EndpointLengthProblem(value); !problem.empty()) {
        return "the hook could not reach the endpoint: " + problem +
               ": give --endpoint a path whose file name is shorter";
      }
      options.endpoint = value;
      return {};
    case Field::kScope:
      if (const Scope* scope = ValueNamed(kScopeNames, value)) {
        options.scope = *scope;
        options.scope_given = true;
        return {};
      }
      return "unknown scope \"" + std::string(value) + "\" (scopes: " + JoinedNames(kScopeNames) +
             ")";
    case Field::kProjectDir:
      if (value.empty()) return "the project folder is empty";
      options.project_dir = std::string(value);
      return {};
    case Field::kRoot:
      if (value.empty()) return "the root folder is empty";
      options.root = std::string(value);
      return {};
    case Field::kHook:
      if (value.empty()) return "the hook path is empty";
      options.hook = std::string(value);
      return {};
    case Field::kDryRun:
      options.dry_run = true;
      return {};
    case Field::kNoLock:
      options.lock = false;
      return {};
    case Field::kVerbose:
      options.verbose = true;
      return {};
    case Field::kJson:
      options.json = true;
      return {};
    case Field::kUrl:
      if (value.empty()) return "the address is empty";
      options.url = value;
      return {};
    case Field::kExpect:
      if (const Expectation* expect = ValueNamed(kExpectations, value)) {
        options.expect = *expect;
        return {};
      }
      return "unknown outcome \"" + std::string(value) +
             "\" for --expect (outcomes: " + JoinedNames(kExpectations) + ")";
    case Field::kAsUser:
      return ReadUsers(value, options.as_users);
  }
  return {};
}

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

ParsedCommandLine ParseCommandLine(std::span<char* const> args) {
  if (args.empty()) return Problem("no command given");
  Options options;
  const std::string_view command_name = args[0];
  if (command_name == cmdline::kVersionOption && args.size() == 1) {
    options.command = Command::kVersion;
    return {options, {}};
  }
  const Command* command = ValueNamed(kCommands, command_name);
  if (command == nullptr) return Problem("unknown command \"" + std::string(command_name) + "\"");
  options.command = *command;
  if (options.command == Command::kHelp) {
    // "help <command>" is that command's help.
    if (args.size() > 2) return Problem("help takes at most one command");
    if (args.size() == 2) {
      const Command* topic = ValueNamed(kCommands, args[1]);
      if (topic == nullptr || *topic == Command::kHelp) {
        return Problem("unknown command \"" + std::string(args[1]) + "\"");
      }
      options.help_for = *topic;
    }
    return {options, {}};
  }

  std::array<bool, kOptions.size()> given{};  // by place in kOptions
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (cmdline::IsHelpWord(name)) {
      options.help_for = options.command;
      options.command = Command::kHelp;
      return {options, {}};
    }
    const OptionRule* option = nullptr;
    for (const OptionRule& entry : kOptions) {
      if (entry.name == name) option = &entry;
    }
    if (option == nullptr || !Accepts(*option, options.command)) {
      return Problem("unknown option \"" + std::string(name) + "\" for " +
                     std::string(command_name));
    }
    bool& seen = given[static_cast<std::size_t>(option - kOptions.data())];
    if (seen) return Problem(std::string(name) + " is given twice");
    seen = true;
    std::string_view value;
    if (!option->value.empty()) {
      if (i + 1 == args.size()) return Problem(std::string(name) + " needs a value");
      value = args[++i];
    }
    if (std::string problem = SetField(options, option->field, value); !problem.empty()) {
      return Problem(std::move(problem));
    }
  }

  const bool edits = options.command == Command::kInstall || options.command == Command::kRemove;
  if (options.command != Command::kStatus && options.host.empty() && !options.all_hosts) {
    return Problem("--host is required");
  }
  if (options.command == Command::kTest && options.all_hosts) {
    return Problem("test runs one host's hook: give --host a host's name");
  }
  if (!options.lock && options.scope != Scope::kSystem) {
    return Problem("--no-lock applies to --scope system");
  }
  // Each host's checks below; with all, the hosts that cannot are passed over.
  if (options.all_hosts) return {options, {}};
  if (options.verbose && options.json) return Problem("--verbose and --json exclude each other");
  if (options.command == Command::kInstall && options.endpoint.empty()) {
    return Problem("--endpoint is required");
  }
  if (edits && options.project_dir && options.scope != Scope::kProject) {
    return Problem("--project-dir applies to --scope project");
  }
  if (options.command != Command::kStatus && options.scope == Scope::kProject &&
      FindHost(options.host)->setup.project_file.empty()) {
    return Problem(options.host + " reads hooks only from the user's folder: use --scope user");
  }
  if (edits && options.root && options.scope != Scope::kSystem) {
    return Problem("--root applies to --scope system");
  }
  if (edits && options.scope == Scope::kSystem &&
      FindHost(options.host)->setup.system.folder.empty()) {
    return Problem(options.host + " has no system-wide settings that qz-ostrel-setup can write " +
                   "(hosts with them: " + SystemHostNames() + ")");
  }
  return {options, {}};
}

}  // namespace ostrel::setup
