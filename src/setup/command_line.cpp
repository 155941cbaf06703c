// SPDX-License-Identifier: Apache-2.0
#include "setup/command_line.h"

#include <pwd.h>

#include <array>

#include "cmdline/usage.h"
#include "host/host.h"
#include "setup/command_table.h"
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

// How `test --expect` names what the hook should do.
constexpr std::array<Named<Expectation>, 2> kExpectations = {{
    {"allow", Expectation::kAllow},
    {"deny", Expectation::kDeny},
}};

ParsedCommandLine Problem(std::string text) {
  ParsedCommandLine result;
  result.problem = std::move(text);
  return result;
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

}  // namespace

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
