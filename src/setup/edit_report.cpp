// SPDX-License-Identifier: Apache-2.0
#include "setup/edit_report.h"

#include <nlohmann/json.hpp>

namespace ostrel::setup {
namespace {

constexpr int kReportVersion = 1;
constexpr std::string_view kProgramPrefix = "qz-ostrel-setup: ";
constexpr std::string_view kReasonSeparator = "; ";

// Calls `line` for each line of `text`, without its line break.
template <typename Visit>
void EachLine(std::string_view text, Visit line) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace

std::string_view ResultOf(const Outcome& outcome) {
  if (outcome.status != kExitOk) return "refused";
  return outcome.changed ? "changed" : "unchanged";
}

std::string ReasonOf(const Outcome& outcome) {
  std::string reason;
  EachLine(outcome.err, [&](std::string_view line) {
    if (line.starts_with(kProgramPrefix)) line.remove_prefix(kProgramPrefix.size());
    if (line.empty()) return;
    if (!reason.empty()) reason += kReasonSeparator;
    reason += line;
  });
  return reason;
}

std::string Prefixed(std::string_view host, std::string_view text) {
  std::string out;
  EachLine(text,
           [&](std::string_view line) { out.append(host).append(": ").append(line).append("\n"); });
  return out;
}

int EditExit(std::span<const HostEdit> edits) {
  for (const HostEdit& edit : edits) {
    if (edit.outcome.status != kExitOk) return kExitRefused;
  }
  return kExitOk;
}

std::string EditJson(std::span<const HostEdit> edits) {
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const HostEdit& edit : edits) {
    results.push_back({
        {"host", edit.host},
        {"scope", NameOf(edit.scope)},
        {"file",
         edit.file ? nlohmann::ordered_json(edit.file->string()) : nlohmann::ordered_json(nullptr)},
        {"result", ResultOf(edit.outcome)},
        {"reason", ReasonOf(edit.outcome)},
        {"locks", edit.locks},
    });
  }
  const nlohmann::ordered_json document = {
      {"version", kReportVersion},
      {"results", std::move(results)},
      {"exit_status", EditExit(edits)},
  };
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ostrel::setup
