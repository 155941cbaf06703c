// SPDX-License-Identifier: Apache-2.0
#include "setup/status/hook_trial.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "check/messages.h"
#include "cmdline/options.h"
#include "cmdline/shell_words.h"
#include "cmdline/usage.h"
#include "process/run_process.h"
#include "setup/status/sample_event.h"

namespace ostrel::setup {
namespace {

// Longer than the hook takes when the agent does not answer, shorter than
// any host's own time limit.
constexpr std::chrono::milliseconds kTrialLimit{15000};
// The bytes of each output stream the report keeps.
constexpr std::size_t kOutputKept = 64 * 1024;

// A shell that cannot find or run the command exits so.
constexpr int kShellCannotRun = 126;
constexpr int kShellNotFound = 127;

// The program and arguments that run the entry as its host does.
struct TrialRun {
  std::string program;
  std::vector<std::string> args;
  std::string how;     // for the report
  bool shell = false;  // a shell runs the command line
};

std::optional<TrialRun> TrialRunFor(const Host& host, const StatusFacts& facts) {
  switch (host.setup.layout) {
    case Layout::kScript:
      return TrialRun{facts.file->string(), {}, "the script " + facts.file->string(), false};
    case Layout::kPlugin: {
      // Only a command line read as ours (facts.hook) is one the plugin runs.
      if (facts.hook.empty()) return std::nullopt;
      return TrialRun{facts.hook, facts.hook_words,
                      "as the plugin runs it, without a shell: " + facts.command, false};
    }
    case Layout::kNested:
    case Layout::kFlat:
      break;
  }
  return TrialRun{std::string(host.setup.shell),
                  {"-c", facts.command},
                  std::string(host.setup.shell) + " -c " + cmdline::ShellQuote(facts.command),
                  true};
}

// A stream's text for the report, indented under its heading.
std::string Stream(std::string_view text, bool cut) {
  if (text.empty()) return " (nothing)\n";
  std::string out = cut ? " (cut after the first " + std::to_string(kOutputKept) + " bytes)\n"
                        : std::string("\n");
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out += "    ";
    out += text.substr(0, end);
    out += '\n';
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

bool HasLineStarting(std::string_view text, std::string_view prefix) {
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(prefix)) return true;
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return false;
}

}  // namespace

Outcome RunHookTrial(const Host& host, const StatusFacts& facts, std::string_view url,
                     Expectation expect) {
  Outcome outcome;
  std::string& out = outcome.out;
  out = "test: " + std::string(host.id) + " (" + std::string(NameOf(facts.scope)) +
        "): " + facts.file->string() + "\n";
  const std::optional<TrialRun> run = TrialRunFor(host, facts);
  if (!run) {
    out += "  the registered command line cannot be read: " + facts.command + "\n";
    outcome.status = kExitRefused;
    return outcome;
  }
  const std::string event = SampleEvent(host, url);
  out += "  runs: " + run->how + "\n";
  out += "  event: " + event;

  process::ProcessOptions options;
  options.limit = kTrialLimit;
  options.own_group = true;
  options.output_cap = kOutputKept;
  const auto start = std::chrono::steady_clock::now();
  const process::ProcessResult result =
      process::RunProcess(run->program, run->args, event, options);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);

  const bool shell_failed = run->shell && result.exited &&
                            (result.status == kShellCannotRun || result.status == kShellNotFound);
  if (!result.started) {
    out += "  hook started: no: " + run->program + ": " + result.problem + "\n";
  } else if (shell_failed) {
    out += "  hook started: no: the shell could not run it (exit status " +
           std::to_string(result.status) + ")\n";
  } else {
    out += "  hook started: yes\n";
  }
  if (result.started) {
    out += result.timed_out
               ? "  ended: killed after " + std::to_string(kTrialLimit.count()) + " ms\n"
           : result.exited ? "  exit status: " + std::to_string(result.status) + "\n"
                           : "  ended by signal " + std::to_string(result.status) + "\n";
  }
  if (result.left_running) out += "  processes it left running: killed\n";
  out += "  standard output:" + Stream(result.out, result.out_cut);
  out += "  standard error:" + Stream(result.err, result.err_cut);
  const bool answered = result.started && !shell_failed && result.exited && result.status == 0 &&
                        !result.timed_out && !result.left_running && !result.out_cut &&
                        !HasLineStarting(result.err, check::kMessagePrefix) &&
                        !HasLineStarting(result.err, cmdline::UsageLine(cmdline::kHookSynopsis));
  const bool denied = !result.out.empty();
  if (answered) {
    out += denied ? "  agent answered: yes, the call is denied\n"
                  : "  agent answered: yes, the call is allowed\n";
  } else {
    out += "  agent answered: no\n";
  }
  out += "  time: " + std::to_string(millis.count()) + " ms\n";
  // The hook may answer, and the host still not run it, or not for its calls.
  if (facts.state == State::kInactive) {
    out += "  registered but inactive: " + facts.reason + "\n";
  }
  outcome.status = answered && facts.state != State::kInactive ? kExitOk : kExitRefused;
  const bool as_expected = expect == Expectation::kAny || (expect == Expectation::kDeny) == denied;
  if (answered && !as_expected) {
    out += denied ? "  expected: allowed, but the call is denied\n"
                  : "  expected: denied, but the call is allowed\n";
    outcome.status = kExitRefused;
  }
  return outcome;
}

}  // namespace ostrel::setup
