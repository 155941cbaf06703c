// SPDX-License-Identifier: Apache-2.0
#include "setup/status/report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "setup/registration/outcome.h"
#include "setup/registration/scope.h"
#include "setup/status/tilde.h"
#include "text/ascii.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCannotBeRead = "cannot be read";
constexpr std::string_view kCannotBeUsed = "cannot be used: ";
constexpr int kReportVersion = 1;
// What ends a line whose reason was cut, and the note that follows the table.
constexpr std::string_view kCutMark = "...";
constexpr std::string_view kCutNote = "(reasons cut to fit a line: --verbose shows them whole)\n";
constexpr std::string_view kLockInPlace = "in place";
constexpr std::string_view kLockMissing = "missing";

// The text's first `size` bytes, less the start of a character cut in two.
std::string CutUtf8(std::string_view text, std::size_t size) {
  if (text.size() <= size) return std::string(text);
  while (size > 0 && ascii::IsContinuationByte(text[size])) --size;
  return std::string(text.substr(0, size));
}

// "claude (user)"
std::string Label(const StatusFacts& facts) {
  return std::string(facts.host) + " (" + std::string(NameOf(facts.scope)) + ")";
}

void DescribeEntry(const StatusFacts& facts, std::string& out) {
  out += "  registered: " + facts.command + "\n";
  if (!facts.hook.empty()) {
    out += "  hook: " + facts.hook + ": " + facts.hook_state + "\n";
    if (!facts.endpoint) {
      out += "  endpoint: none the hook can read in the command line\n";
    } else {
      out += "  endpoint: " + *facts.endpoint + ": ";
      out += facts.endpoint_refusal.empty()
                 ? "accepts connections"
                 : "does not accept connections: " + facts.endpoint_refusal;
      out += "\n";
    }
  }
  if (facts.state == State::kActive) {
    out += "  state: active\n";
  } else if (facts.state == State::kInactive) {
    out += "  state: registered but inactive: " + facts.reason + "\n";
  } else {
    out += "  state: " + std::string(NameOf(facts.state)) + ": " + facts.reason + "\n";
  }
}

// "lock security.folderTrust.enabled: in place"
std::string LockText(const LockFact& lock) {
  std::string text = "lock ";
  text.append(lock.name).append(": ").append(lock.in_place ? kLockInPlace : kLockMissing);
  return text;
}

std::string StateText(const StatusFacts& facts) {
  std::string text(NameOf(facts.state));
  if (!facts.reason.empty()) text += ": " + facts.reason;
  return text;
}

// Who is protected, and who is set up but not.
struct Protection {
  std::vector<const StatusFacts*> active;  // one per host and scope
  std::vector<std::string_view> unprotected;
  bool any_registered = false;
};

Protection Summarise(std::span<const StatusFacts> facts, std::span<const Host> hosts) {
  Protection protection;
  for (const Host& host : hosts) {
    bool active = false;
    bool registered = false;
    for (const StatusFacts& entry : facts) {
      if (entry.host != host.id) continue;
      // A refused file may hold a registration that cannot be seen.
      registered = registered || IsRegistered(entry.state) || entry.state == State::kFileRefused;
      if (entry.state != State::kActive) continue;
      active = true;
      const bool listed = std::any_of(
          protection.active.begin(), protection.active.end(), [&](const StatusFacts* seen) {
            return seen->host == entry.host && seen->scope == entry.scope;
          });
      if (!listed) protection.active.push_back(&entry);
    }
    protection.any_registered = protection.any_registered || registered;
    if (active) continue;
    const bool set_up = std::any_of(facts.begin(), facts.end(), [&](const StatusFacts& entry) {
      return entry.host == host.id && entry.host_set_up;
    });
    if (registered || set_up) {
      protection.unprotected.push_back(host.id);
    }
  }
  return protection;
}

std::string ClosingLine(const Protection& protection) {
  std::string line;
  if (!protection.active.empty()) {
    line = "protected: ";
    for (const StatusFacts* entry : protection.active) {
      if (entry != protection.active.front()) line += ", ";
      line += Label(*entry);
    }
  } else {
    line = protection.any_registered ? "protected: none" : "nothing registered";
  }
  if (!protection.unprotected.empty()) {
    line += "; not protected: ";
    for (const std::string_view host : protection.unprotected) {
      if (host != protection.unprotected.front()) line += ", ";
      line += host;
    }
  } else if (protection.active.empty()) {
    line += "; no agent host is set up for this user";
  }
  return line + "\n";
}

nlohmann::ordered_json OrNull(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json OrNull(const std::optional<bool>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json OrNull(const std::string& value) {
  return value.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

nlohmann::ordered_json Locks(const std::vector<LockFact>& locks) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LockFact& lock : locks) {
    list.push_back(
        {{"name", lock.name}, {"file", lock.file.string()}, {"in_place", lock.in_place}});
  }
  return list;
}

}  // namespace

std::string VerboseReport(std::span<const StatusFacts> facts) {
  std::string out;
  for (const StatusFacts& entry : facts) {
    if (!entry.file) {
      out += Label(entry) + ": " + entry.reason + "\n";
      continue;
    }
    if (entry.first_of_scope) out += Label(entry) + ": " + entry.file->string() + "\n";
    switch (entry.state) {
      case State::kFileRefused: {
        const bool says_so = entry.reason.starts_with(kCannotBeRead);
        out += "  " + std::string(says_so ? "" : kCannotBeUsed) + entry.reason + "\n";
        break;
      }
      case State::kNotOurs:
        out += "  not registered: " + entry.reason + "\n";
        break;
      case State::kNotRegistered:
        out += entry.file_exists ? "  not registered\n" : "  not registered (no such file)\n";
        break;
      default:
        DescribeEntry(entry, out);
    }
    if (!entry.first_of_scope) continue;
    for (const LockFact& lock : entry.locks) {
      out.append("  ").append(LockText(lock)).append(" (").append(lock.file.string()).append(")\n");
    }
  }
  return out;
}

std::string TableReport(std::span<const StatusFacts> facts, std::span<const Host> hosts,
                        std::string_view home, std::size_t width) {
  struct Row {
    std::string label, file, state;
  };
  std::vector<Row> rows;
  std::size_t label_width = 0, file_width = 0;
  const auto add = [&](Row row) {
    label_width = std::max(label_width, row.label.size());
    file_width = std::max(file_width, row.file.size());
    rows.push_back(std::move(row));
  };
  for (const StatusFacts& entry : facts) {
    const bool registered = entry.state != State::kNotRegistered;
    if (registered)
      add({Label(entry), entry.file ? Tilde(*entry.file, home) : "-", StateText(entry)});
    if (!entry.first_of_scope) continue;
    // A lock is shown beside a registration, and wherever it is in place.
    for (const LockFact& lock : entry.locks) {
      if (registered || lock.in_place) add({Label(entry), Tilde(lock.file, home), LockText(lock)});
    }
  }
  std::string out;
  bool cut = false;
  for (const Row& row : rows) {
    std::string line = row.label + std::string(label_width - row.label.size() + 2, ' ');
    line += row.file + std::string(file_width - row.file.size() + 2, ' ');
    // The state's name stays whole; only its reason is cut.
    const std::size_t name_end = line.size() + std::min(row.state.find(':'), row.state.size());
    line += row.state;
    if (width > 0 && line.size() > width && name_end + kCutMark.size() < width) {
      line = CutUtf8(line, width - kCutMark.size()) + std::string(kCutMark);
      cut = true;
    }
    out += line + "\n";
  }
  if (cut) out += kCutNote;
  return out + ClosingLine(Summarise(facts, hosts));
}

std::string JsonReport(std::span<const StatusFacts> facts, std::span<const Host> hosts,
                       bool one_host) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const StatusFacts& entry : facts) {
    entries.push_back({
        {"host", entry.host},
        {"scope", NameOf(entry.scope)},
        {"file", entry.file ? nlohmann::ordered_json(entry.file->string())
                            : nlohmann::ordered_json(nullptr)},
        {"state", NameOf(entry.state)},
        {"reason", entry.reason},
        {"command", OrNull(entry.command)},
        {"hook", OrNull(entry.hook)},
        {"hook_present", OrNull(entry.hook_present)},
        {"endpoint", OrNull(entry.endpoint)},
        {"agent_reachable", OrNull(entry.agent_reachable)},
        {"checked_for", entry.checked_for},
        {"locks", Locks(entry.locks)},
    });
  }
  const Protection protection = Summarise(facts, hosts);
  nlohmann::ordered_json protected_list = nlohmann::ordered_json::array();
  for (const StatusFacts* entry : protection.active) {
    protected_list.push_back({{"host", entry->host}, {"scope", NameOf(entry->scope)}});
  }
  const nlohmann::ordered_json document = {
      {"version", kReportVersion},
      {"entries", std::move(entries)},
      {"protected", std::move(protected_list)},
      {"not_protected", protection.unprotected},
      {"exit_status", StatusExit(facts, one_host)},
  };
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int StatusExit(std::span<const StatusFacts> facts, bool one_host) {
  bool active = false;
  for (const StatusFacts& entry : facts) {
    if (entry.state == State::kActive) {
      active = true;
    } else if (IsRegistered(entry.state) || entry.state == State::kFileRefused) {
      return kExitRefused;
    }
  }
  return one_host && !active ? kExitRefused : kExitOk;
}

}  // namespace ostrel::setup
