// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/places.h"

#include <cstdlib>

#include "host/switches.h"
#include "setup/registration/system_scope.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

std::string Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

void ReadVariable(std::string_view name, Places& places) {
  if (name.empty()) return;
  std::string value = Environment(name);
  if (!value.empty()) places.variables.emplace(std::string(name), std::move(value));
}

// The folder `levels` names (a relative path) above `path`.
fs::path Above(fs::path path, std::string_view levels) {
  for ([[maybe_unused]] const fs::path& part : fs::path(levels)) path = path.parent_path();
  return path;
}

}  // namespace

std::string_view NameOf(Scope scope) { return NameIn(kScopeNames, scope); }

std::string_view Places::Variable(std::string_view name) const {
  const auto found = variables.find(name);
  return found == variables.end() ? std::string_view() : std::string_view(found->second);
}

Places ReadPlaces(fs::path project_dir, fs::path system_root) {
  Places places;
  places.project_dir = std::move(project_dir);
  places.system_root = std::move(system_root);
  places.home = Environment("HOME");
  places.search_path = Environment("PATH");
  for (const Host& host : Hosts()) {
    ReadVariable(host.setup.home_variable, places);
    ReadVariable(host.setup.system.variable, places);
  }
  for (const HostSwitches& host : AllHostSwitches()) {
    for (const BypassVariable& variable : host.variables) ReadVariable(variable.name, places);
  }
  return places;
}

HostFile FindHostFile(const Host& host, Scope scope, const Places& places) {
  if (scope == Scope::kSystem) return FindSystemFile(host, places);
  HostFile result;
  if (scope == Scope::kProject) {
    if (host.setup.project_file.empty()) {
      result.problem = std::string(host.id) + " reads hooks only from the user's folder";
    } else {
      result.path = places.project_dir / host.setup.project_file;
    }
    return result;
  }
  if (const std::string_view folder = places.Variable(host.setup.home_variable); !folder.empty()) {
    if (!fs::path(folder).is_absolute()) {
      result.problem = std::string(host.setup.home_variable) + " is not an absolute path: \"" +
                       std::string(folder) + "\"";
      return result;
    }
    result.path = fs::path(folder) / host.setup.user_file;
    return result;
  }
  if (places.home.empty()) {
    result.problem = "HOME is not set";
    return result;
  }
  if (!fs::path(places.home).is_absolute()) {
    result.problem = "HOME is not an absolute path: \"" + places.home + "\"";
    return result;
  }
  result.path = fs::path(places.home) / host.setup.home_folder / host.setup.user_file;
  return result;
}

fs::path OwnerFolder(const Host& host, Scope scope, const Places& places, const fs::path& file) {
  if (scope == Scope::kProject) return places.project_dir;
  if (scope == Scope::kSystem) return file.parent_path();
  const fs::path folder = Above(file, host.setup.user_file);
  if (!places.Variable(host.setup.home_variable).empty()) return folder;
  return Above(folder, host.setup.home_folder);
}

std::optional<fs::path> ConfigurationFolder(const Host& host, const Places& places) {
  const HostFile file = FindHostFile(host, Scope::kUser, places);
  if (!file.path) return std::nullopt;
  fs::path folder = Above(*file.path, host.setup.user_file);
  if (!host.setup.own_folder.empty()) folder /= host.setup.own_folder;
  return folder;
}

bool IsSetUp(const Host& host, const Places& places) {
  const std::optional<fs::path> folder = ConfigurationFolder(host, places);
  std::error_code error;
  return folder && fs::is_directory(*folder, error);
}

}  // namespace ostrel::setup
