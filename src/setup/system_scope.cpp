// SPDX-License-Identifier: Apache-2.0
#include "setup/system_scope.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "setup/identity.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

}  // namespace

HostFile FindSystemFile(const Host& host, const fs::path& root) {
  const SystemLayer& layer = host.setup.system;
  HostFile result;
  if (layer.folder.empty()) {
    result.problem = std::string(host.id) +
                     " has no system-wide settings (hosts with them: " + SystemHostNames() + ")";
    return result;
  }
  fs::path file = fs::path(layer.folder) / layer.file;
  const char* named =
      layer.variable.empty() ? nullptr : std::getenv(std::string(layer.variable).c_str());
  if (named != nullptr && *named != '\0') {
    if (!fs::path(named).is_absolute()) {
      result.problem =
          std::string(layer.variable) + " is not an absolute path: \"" + std::string(named) + "\"";
      return result;
    }
    file = layer.variable_names == SystemVariable::kFolder ? fs::path(named) / layer.file
                                                           : fs::path(named);
  }
  result.path = root.empty() ? file : root / file.relative_path();
  return result;
}

Host SystemHost(const Host& host) {
  Host system = host;
  system.setup.events_under_hooks = host.setup.system.events_under_hooks;
  system.setup.drop_in = host.setup.system.drop_in;
  return system;
}

std::string SystemHostNames() {
  std::string names;
  for (const Host& host : Hosts()) {
    if (host.setup.system.folder.empty()) continue;
    if (!names.empty()) names += ", ";
    names += host.id;
  }
  return names;
}

std::string SystemScopeProblem(bool running_as_root, bool root_given) {
  if (running_as_root || root_given) return {};
  return "--scope system writes the machine's files and needs root (or --root <dir> to write "
         "them under a folder of yours)";
}

std::string SystemFolderProblem(const fs::path& file) {
  if (!RunsAsRoot()) return {};
  fs::path folder = file.parent_path();
  struct stat info {};
  while (stat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || folder == folder.parent_path() || folder.empty()) return {};
    folder = folder.parent_path();
  }
  if ((info.st_mode & kOthersWrite) == 0) return {};
  return folder.string() +
         " can be written by others than its owner, who could swap the file while root writes "
         "it: make it writable by its owner only";
}

}  // namespace ostrel::setup
