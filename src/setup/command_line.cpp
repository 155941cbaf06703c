// SPDX-License-Identifier: Apache-2.0
#include "setup/command_line.h"

#include <pwd.h>

#include <array>

#include "host/host.h"
#include "setup/registration/named.h"
#include "setup/registration/system_scope.h"
#include "setup/status/endpoint_probe.h"

namespace ostrel::setup {
namespace {

constexpr std::array<Named<Command>, 6> kCommands = {{
    {"install", Command::kInstall},
    {"remove", Command::kRemove},
    {"status", Command::kStatus},
    {"test", Command::kTest},
    {"--help", Command::kHelp},
    {"help", Command::kHelp},
}};

enum class Field {
  kHost,
  kEndpoint,
  kScope,
  kProjectDir,
  kRoot,
  kHook,
  kDryRun,
  kVerbose,
  kJson,
  kUrl,
  kAsUser,
};

// One option: its name, what it sets and the commands that accept it.
struct OptionSpec {
  std::string_view name;
  Field field;
  bool takes_value;
  bool install;
  bool remove;
  bool status;
  bool test;
};

constexpr std::array<OptionSpec, 11> kOptions = {{
    {"--host", Field::kHost, true, true, true, true, true},
    {"--endpoint", Field::kEndpoint, true, true, false, false, false},
    {"--scope", Field::kScope, true, true, true, false, true},
    {"--project-dir", Field::kProjectDir, true, true, true, true, true},
    {"--root", Field::kRoot, true, true, true, true, false},
    {"--hook", Field::kHook, true, true, false, false, false},
    {"--dry-run", Field::kDryRun, false, true, true, false, false},
    {"--verbose", Field::kVerbose, false, false, false, true, false},
    {"--json", Field::kJson, false, false, false, true, false},
    {"--url", Field::kUrl, true, false, false, false, true},
    {"--as-user", Field::kAsUser, true, false, false, true, true},
}};

bool Accepts(const OptionSpec& option, Command command) {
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
        return "the hook could not reach the endpoint: " + problem;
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
    case Field::kAsUser:
      return ReadUsers(value, options.as_users);
  }
  return {};
}

}  // namespace

std::string UsageText() {
  const std::string scope = "[--scope " + JoinedNames(kScopeNames, "|") + "]";
  return "usage: qz-ostrel-setup install --host <host> --endpoint <socket-path> " + scope +
         " [--project-dir <dir>] [--root <dir>] [--hook <path>] [--dry-run]\n"
         "       qz-ostrel-setup remove --host <host> " +
         scope +
         " [--project-dir <dir>] [--root <dir>] [--dry-run]\n"
         "       qz-ostrel-setup status [--host <host>] [--project-dir <dir>] [--root <dir>] "
         "[--as-user <names>] [--verbose | --json]\n"
         "       qz-ostrel-setup test --host <host> " +
         scope +
         " [--project-dir <dir>] [--url <address>] [--as-user <name>]\n"
         "hosts: " +
         HostNames() + "\n";
}

ParsedCommandLine ParseCommandLine(std::span<char* const> args) {
  if (args.empty()) return Problem("no command given");
  Options options;
  const std::string_view command_name = args[0];
  const Command* command = ValueNamed(kCommands, command_name);
  if (command == nullptr) return Problem("unknown command \"" + std::string(command_name) + "\"");
  options.command = *command;
  if (options.command == Command::kHelp) return {options, {}};

  std::array<bool, kOptions.size()> given{};  // by place in kOptions
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view name = args[i];
    const OptionSpec* option = nullptr;
    for (const OptionSpec& entry : kOptions) {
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
    if (option->takes_value) {
      if (i + 1 == args.size()) return Problem(std::string(name) + " needs a value");
      value = args[++i];
    }
    if (std::string problem = SetField(options, option->field, value); !problem.empty()) {
      return Problem(std::move(problem));
    }
  }

  const bool edits = options.command == Command::kInstall || options.command == Command::kRemove;
  if (options.command != Command::kStatus && options.host.empty()) {
    return Problem("--host is required");
  }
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
