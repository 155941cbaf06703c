// SPDX-License-Identifier: Apache-2.0
#include "setup/status/trial_account.h"

#include <filesystem>
#include <optional>

#include "setup/files/identity.h"
#include "setup/files/tree_path.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// Why root should not run what the entry names: the file that holds it, or
// the program it runs, can be changed by another user. Empty when neither.
std::string OthersControl(const Host& host, const StatusFacts& facts) {
  std::optional<fs::path> programs[] = {facts.file, std::nullopt};
  if (host.setup.layout != Layout::kScript && fs::path(facts.hook).is_absolute()) {
    programs[1] = fs::path(facts.hook);
  }
  for (const std::optional<fs::path>& path : programs) {
    if (!path) continue;
    const TreePath resolved = ResolveInTree({}, *path, Control::kRootOwnedInSticky);
    if (!resolved.problem.empty()) return resolved.problem;
  }
  return {};
}

}  // namespace

std::string ActForTrial(const Host& host, const StatusFacts& facts, const Places& places,
                        std::span<const std::string> users) {
  if (!RunsAsRoot()) return {};
  if (facts.scope == Scope::kSystem) {
    return ActAsUser(users.empty() ? std::string(kOrdinaryUser) : users.front());
  }
  const fs::path folder = OwnerFolder(host, facts.scope, places, *facts.file);
  if (const std::optional<uid_t> owner = OwnerOf(folder); owner && *owner != kRoot) {
    return ActAsOwnerOf(folder);
  }
  if (const std::string problem = OthersControl(host, facts); !problem.empty()) {
    return "root runs no program that another user can change, and " + problem +
           ": run test as that user";
  }
  return {};
}

}  // namespace ostrel::setup
