// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_EDIT_REPORT_H_
#define OSTREL_SETUP_EDIT_REPORT_H_

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/registration/outcome.h"
#include "setup/registration/scope.h"

// What install and remove did to each host: as text, one host's lines after
// another, or as one JSON document for a caller that must tell whether
// anything changed (a fleet tool's "changed").
namespace ostrel::setup {

// One host's install or remove, and the file it edited (none when the
// refusal came before a file was found).
struct HostEdit {
  std::string_view host;
  Scope scope = Scope::kUser;
  std::optional<std::filesystem::path> file;
  Outcome outcome;
  // The locks (switches.h) install wrote, or remove took out, by name; with
  // --dry-run, those it would.
  std::vector<std::string> locks;
};

// "changed", "unchanged" or "refused".
std::string_view ResultOf(const Outcome& outcome);

// The edit's stderr as one line, without the program's name: why it was
// refused, or what to know about it; empty when nothing was said.
std::string ReasonOf(const Outcome& outcome);

// Each line of `text` after "<host>: ".
std::string Prefixed(std::string_view host, std::string_view text);

// kExitOk when every edit succeeded, else kExitRefused.
int EditExit(std::span<const HostEdit> edits);

// {"version", "results": [{host, scope, file, result, reason, locks}], "exit_status"}.
std::string EditJson(std::span<const HostEdit> edits);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_EDIT_REPORT_H_
