// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup: registers qz-ostrel-hook with an agent host, removes it
// again, and shows where it is registered. It edits the host's own settings
// file in place and keeps everything else in it.

#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "host/host.h"
#include "setup/command_line.h"
#include "setup/edit_report.h"
#include "setup/files/identity.h"
#include "setup/host_edit.h"
#include "setup/registration/places.h"
#include "setup/registration/system_scope.h"
#include "setup/status/facts.h"
#include "setup/status/hook_trial.h"
#include "setup/status/report.h"
#include "setup/status/sample_event.h"
#include "setup/status/trial_account.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// What the system scope creates is readable by every user and writable by
// its owner only: files 0644, folders 0755, whatever the caller's umask.
constexpr mode_t kSystemUmask = S_IWGRP | S_IWOTH;
// status's table fits lines this wide on a terminal that does not say its width.
constexpr std::size_t kDefaultWidth = 80;

// Why the project folder cannot be used; empty when it can.
std::string ProjectFolderProblem(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  std::string problem;
  if (status.type() == fs::file_type::not_found) {
    problem = " does not exist";
  } else if (error) {
    problem = ": " + error.message();
  } else if (status.type() != fs::file_type::directory) {
    problem = " is not a folder";
  } else {
    return {};
  }
  return "the project folder " + folder.string() + problem + ": give a folder with --project-dir";
}

int Finish(const Outcome& outcome) {
  std::cout << outcome.out << std::flush;
  std::cerr << outcome.err << std::flush;
  return outcome.status;
}

int Refuse(std::string_view text) {
  std::cerr << kProgram << text << '\n';
  return kExitRefused;
}

// The width of the terminal on standard output; 0 (no limit) when the output
// is not a terminal, so that a script reading the table gets whole lines.
std::size_t TerminalWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) == 1 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    return size.ws_col > 0 ? size.ws_col : kDefaultWidth;
  }
  return 0;
}

// The hosts status reports on: the one asked for, or all of them.
std::span<const Host> HostsAskedFor(const Options& options) {
  if (options.host.empty()) return Hosts();
  return std::span<const Host>(FindHost(options.host), 1);
}

int Status(const Options& options, const Places& places) {
  const std::span<const Host> hosts = HostsAskedFor(options);
  std::vector<StatusFacts> facts = CollectFacts(hosts, places, options.as_users);
  if (options.scope_given) {
    std::erase_if(facts, [&](const StatusFacts& entry) { return entry.scope != options.scope; });
  }
  if (options.verbose) {
    std::cout << VerboseReport(facts);
  } else if (options.json) {
    std::cout << JsonReport(facts, hosts, !options.host.empty());
  } else {
    std::cout << TableReport(facts, hosts, places.home, TerminalWidth());
  }
  std::cout << std::flush;
  return StatusExit(facts, !options.host.empty());
}

// Runs the host's registered command line in the scope asked for, or in the
// first scope that holds one.
int Test(const Options& options, const Places& places) {
  const std::span<const Host> hosts = HostsAskedFor(options);
  std::string refused;  // status's reason for the first file that could not be read
  for (const StatusFacts& facts : CollectFacts(hosts, places, options.as_users)) {
    if (options.scope_given && facts.scope != options.scope) continue;
    if (facts.state == State::kFileRefused && refused.empty()) {
      refused = options.host + " (" + std::string(NameOf(facts.scope)) +
                "): " + (facts.file ? facts.file->string() + ": " : std::string()) + facts.reason;
    }
    if (!IsRegistered(facts.state)) continue;
    if (const std::string problem = ActForTrial(hosts.front(), facts, places, options.as_users);
        !problem.empty()) {
      return Refuse(problem);
    }
    return Finish(RunHookTrial(hosts.front(), facts, options.url.empty() ? kSampleUrl : options.url,
                               options.expect));
  }
  if (!refused.empty()) return Refuse("file refused: " + refused);
  std::string where =
      options.scope_given ? " in the " + std::string(NameOf(options.scope)) + " scope" : "";
  return Refuse(options.host + " has no registration of qz-ostrel-hook" + where +
                ": register it with qz-ostrel-setup install --host " + options.host +
                ", or see qz-ostrel-setup status --host " + options.host);
}

int Run(int argc, char** argv) {
  const ParsedCommandLine parsed =
      ParseCommandLine(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!parsed.options) {
    std::cerr << kProgram << parsed.problem << '\n' << UsageText();
    return kExitUsage;
  }
  const Options& options = *parsed.options;
  if (options.command == Command::kHelp) {
    std::cout << HelpText(options.help_for);
    return kExitOk;
  }
  if (options.command == Command::kVersion) {
    std::cout << cmdline::VersionLine(cmdline::kSetupProgram);
    return kExitOk;
  }
  std::error_code error;
  const fs::path project_dir =
      fs::absolute(fs::path(options.project_dir.value_or(".")), error).lexically_normal();
  if (error) return Refuse("cannot find the project folder (--project-dir): " + error.message());
  if (const std::string problem = ProjectFolderProblem(project_dir); !problem.empty()) {
    return Refuse(problem);
  }
  fs::path system_root;
  if (options.root) {
    system_root = fs::absolute(fs::path(*options.root), error).lexically_normal();
    if (error) return Refuse("cannot find the root folder (--root): " + error.message());
  }

  // The environment is read here, once.
  const Places places = ReadPlaces(project_dir, system_root);
  if (options.command == Command::kStatus) return Status(options, places);
  if (options.command == Command::kTest) return Test(options, places);
  if (options.scope == Scope::kSystem) {
    if (const std::string problem = SystemScopeProblem(RunsAsRoot(), options.root.has_value());
        !problem.empty()) {
      std::cerr << kProgram << problem << '\n';
      return kExitUsage;
    }
    umask(kSystemUmask);
  }
  std::vector<HostEdit> edits;
  for (const Host& host : HostsToEdit(options, places)) {
    edits.push_back(EditHost(host, options, places, argv[0]));
  }
  if (options.json) {
    std::cout << EditJson(edits) << std::flush;
    return EditExit(edits);
  }
  for (const HostEdit& edit : edits) {
    const Outcome& outcome = edit.outcome;
    if (!options.all_hosts) return Finish(outcome);
    std::cout << Prefixed(edit.host, outcome.out) << std::flush;
    std::cerr << Prefixed(edit.host, outcome.err) << std::flush;
  }
  return EditExit(edits);
}

}  // namespace
}  // namespace ostrel::setup

int main(int argc, char** argv) {
  try {
    return ostrel::setup::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "qz-ostrel-setup: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "qz-ostrel-setup: unknown error\n";
  }
  return ostrel::setup::kExitRefused;
}
