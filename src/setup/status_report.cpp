// SPDX-License-Identifier: Apache-2.0
#include "setup/status_report.h"

#include <sys/stat.h>

#include <array>
#include <optional>
#include <string_view>

#include "setup/endpoint_probe.h"
#include "setup/hook_command.h"
#include "setup/registration.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

struct ScopeLabel {
  Scope scope;
  std::string_view label;
};

constexpr std::array<ScopeLabel, 2> kScopeLabels = {{
    {Scope::kUser, "user"},
    {Scope::kProject, "project"},
}};

std::string HookState(const std::string& program) {
  if (!fs::path(program).is_absolute()) return "not an absolute path, not checked";
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) return "missing";
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) return "not an executable file";
  return "present";
}

void DescribeCommand(const std::string& command, std::string& out) {
  out += "  registered: " + command + "\n";
  const std::optional<HookCommandParts> parts = ParseHookCommand(command);
  if (!parts) {
    out += "  the command line cannot be read (an open quote)\n";
    return;
  }
  out += "  hook: " + parts->program + ": " + HookState(parts->program) + "\n";
  if (!parts->endpoint) {
    out += "  endpoint: none in the command line\n";
    return;
  }
  const std::string refusal = ProbeEndpoint(*parts->endpoint);
  out += "  endpoint: " + *parts->endpoint + ": ";
  out += refusal.empty() ? "accepts connections" : "does not accept connections: " + refusal;
  out += "\n";
}

}  // namespace

std::string HostStatus(const HostSpec& host, const fs::path& project_dir) {
  std::string out;
  for (const ScopeLabel& scope : kScopeLabels) {
    const HostFile file = FindHostFile(host, scope.scope, project_dir);
    if (!file.path) {
      if (scope.scope == Scope::kUser) {
        out += std::string(host.name) + " (user): " + file.problem + "\n";
      }
      continue;
    }
    out += std::string(host.name) + " (" + std::string(scope.label) + "): " + file.path->string() +
           "\n";
    const Registration registration = FindRegistration(host, *file.path);
    if (!registration.problem.empty()) {
      out += "  cannot be read: " + registration.problem + "\n";
    } else if (registration.commands.empty()) {
      out += registration.exists ? "  not registered\n" : "  not registered (no such file)\n";
    }
    for (const std::string& command : registration.commands) DescribeCommand(command, out);
  }
  return out;
}

}  // namespace ostrel::setup
