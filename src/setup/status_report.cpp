// SPDX-License-Identifier: Apache-2.0
#include "setup/status_report.h"

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string_view>

#include "setup/endpoint_probe.h"
#include "setup/hook_command.h"
#include "setup/registration.h"
#include "setup/system_override.h"
#include "setup/system_scope.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCannotBeRead = "cannot be read";
constexpr std::string_view kCannotBeUsed = "cannot be used: ";

struct ScopeLabel {
  Scope scope;
  std::string_view label;
};

constexpr std::array<ScopeLabel, 3> kScopeLabels = {{
    {Scope::kUser, "user"},
    {Scope::kProject, "project"},
    {Scope::kSystem, "system"},
}};

std::string HookState(const std::string& program) {
  if (!fs::path(program).is_absolute()) return "not an absolute path, not checked";
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) return "missing";
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) return "not an executable file";
  return "present";
}

void DescribeEntry(const FoundEntry& entry, std::string_view hook_path, std::string& out) {
  out += "  registered: " + entry.command + "\n";
  const std::optional<HookCommandParts> parts = ReadOurCommand(entry.command, hook_path);
  if (parts) {
    out += "  hook: " + parts->program + ": " + HookState(parts->program) + "\n";
    if (!parts->endpoint || parts->endpoint->empty()) {
      out += "  endpoint: none the hook can read in the command line\n";
    } else {
      const std::string refusal = ProbeEndpoint(*parts->endpoint);
      out += "  endpoint: " + *parts->endpoint + ": ";
      out += refusal.empty() ? "accepts connections" : "does not accept connections: " + refusal;
      out += "\n";
    }
  }
  out += entry.inactive.empty() ? "  state: active\n"
                                : "  state: registered but inactive: " + entry.inactive + "\n";
}

}  // namespace

std::string HostStatus(const Host& host, const fs::path& project_dir, std::string_view hook_path,
                       const fs::path& system_root) {
  std::string out;
  for (const ScopeLabel& scope : kScopeLabels) {
    const bool system = scope.scope == Scope::kSystem;
    const HostFile file = FindHostFile(host, scope.scope, project_dir, system_root);
    if (!file.path) {
      if (scope.scope == Scope::kUser) {
        out += std::string(host.id) + " (user): " + file.problem + "\n";
      }
      continue;
    }
    out +=
        std::string(host.id) + " (" + std::string(scope.label) + "): " + file.path->string() + "\n";
    const Registration registration =
        FindRegistration(system ? SystemHost(host) : host, *file.path, hook_path);
    if (!registration.problem.empty()) {
      const bool says_so = registration.problem.starts_with(kCannotBeRead);
      out += "  " + std::string(says_so ? "" : kCannotBeUsed) + registration.problem + "\n";
    } else if (registration.foreign) {
      out += "  not registered: the file there is not one qz-ostrel-setup wrote\n";
    } else if (registration.entries.empty()) {
      out += registration.exists ? "  not registered\n" : "  not registered (no such file)\n";
    }
    for (const FoundEntry& entry : registration.entries) {
      DescribeEntry(entry, hook_path, out);
      if (!system) continue;
      if (const std::string reason = SystemHookOverrideForUser(host, *file.path, entry.command);
          !reason.empty()) {
        out += "  turned off for this user: " + reason + "\n";
      }
      if (const std::string unlisted = PluginListProblem(host, system_root); !unlisted.empty()) {
        out += "  not loaded: " + unlisted + "\n";
      }
    }
  }
  return out;
}

}  // namespace ostrel::setup
