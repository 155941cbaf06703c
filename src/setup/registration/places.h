// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_PLACES_H_
#define OSTREL_SETUP_REGISTRATION_PLACES_H_

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "setup/registration/scope.h"

// Where each host's files are: everything the environment says about it,
// read once, and the folders this run was given.
namespace ostrel::setup {

struct Places {
  std::filesystem::path project_dir;  // the project scope's folder
  std::filesystem::path system_root;  // the system scope's files go under it; empty: the machine's
  std::string home;                   // $HOME; empty when not set
  std::string search_path;            // $PATH
  // The hosts' variables that move their files (the host table's
  // home_variable and system variable) and those that turn their hooks off
  // (host/switches.h), those that are set and not empty.
  std::map<std::string, std::string, std::less<>> variables;

  // A host variable's value; empty when it is not set.
  std::string_view Variable(std::string_view name) const;
};

// Reads HOME, PATH, every host variable of the host table and every bypass
// variable of the switch table from the environment.
Places ReadPlaces(std::filesystem::path project_dir = {}, std::filesystem::path system_root = {});

// User scope: under $<home_variable> when the host honours one and it is
// set, else under $HOME. Project scope: under the project folder. System
// scope: FindSystemFile (system_scope.h).
HostFile FindHostFile(const Host& host, Scope scope, const Places& places);

// The folder whose owner an edit of `file` acts as: the project folder, the
// system file's own folder, or the one that holds the user's files for the
// host: the folder its variable names when that is set, else HOME.
std::filesystem::path OwnerFolder(const Host& host, Scope scope, const Places& places,
                                  const std::filesystem::path& file);

// The folder that tells that the host is set up for this user: the base of
// its user file, or its own folder under a shared base. No value when HOME
// (or the host's variable) gives none.
std::optional<std::filesystem::path> ConfigurationFolder(const Host& host, const Places& places);

// Whether the host is set up for this user: its configuration folder exists.
bool IsSetUp(const Host& host, const Places& places);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_PLACES_H_
