// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_SYSTEM_SCOPE_H_
#define OSTREL_SETUP_REGISTRATION_SYSTEM_SCOPE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/registration/install_record.h"
#include "setup/registration/outcome.h"
#include "setup/registration/scope.h"

// The system scope: the host's layer that root writes for every user of the
// machine (docs/deploy.md).
namespace ostrel::setup {

struct Places;

// The system file, or why there is none: the host's variable when it is set,
// else the platform's folder; with a system root (a package's or an image's
// tree) the same path resolved inside that tree, its links never leading out.
HostFile FindSystemFile(const Host& host, const Places& places);

// The host's rules for its system file, which may lay out its events
// differently from the user's file.
Host SystemHost(const Host& host);

// The hosts that have a system layer, comma-separated.
std::string SystemHostNames();

// Why this run may not use the system scope: only root writes the machine's
// files, unless the files go under a folder of the caller's (--root). Empty
// when it may.
std::string SystemScopeProblem(bool running_as_root, bool root_given);

// Why the system layer at `file` of the live machine is not root's alone: a
// folder or link on the way, or the file, belongs to or can be written by
// another user, who could then change what every user's host reads (or swap
// a link while root writes). Empty when it is root's alone, and under a tree
// being built (`root` given), whose links are read inside it.
std::string SystemFileProblem(const std::filesystem::path& file, const std::filesystem::path& root);

// For a plugin host that loads only the plugins its system configuration
// names: that configuration file (under `root` when given); none for the
// other hosts.
std::optional<std::filesystem::path> PluginListFile(const Host& host,
                                                    const std::filesystem::path& root = {});

// Names the system plugin, by its path as the host sees it, in the list of
// the configuration file, or takes it out again, editing nothing else. With
// `made`, what install recorded that it made in the file, the list and the
// file go when install made them and they are left empty.
Outcome ListPlugin(const Host& host, const std::filesystem::path& list_file,
                   const EditOptions& options);
Outcome UnlistPlugin(const Host& host, const std::filesystem::path& list_file,
                     const EditOptions& options, const MadeInFile* made = nullptr);

// Removes the folders on the way from the host's system folder (under
// `root` when given) to `file` that are left empty, the host's folder too,
// deepest first: for a registration that install did not record, what it
// probably made for its files. Nothing for a file outside that folder (one a
// host's variable put elsewhere). A line per folder removed.
std::string RemoveEmptyFolders(const Host& host, const std::filesystem::path& file,
                               const std::filesystem::path& root = {});

// The folders on the way to `file` (a path under `root` when given) that are
// not there, outermost first, as the machine sees them: those a write of the
// file would make.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path& file,
                                                  const std::filesystem::path& root = {});

// The host's record of what install made, read from a folder of root's
// alone (any folder under a tree being built); none when there is no record,
// and `problem` says why a record there was not read.
struct RecordRead {
  std::optional<InstallRecord> record;
  std::string problem;
};
RecordRead ReadInstallRecord(const Host& host, const std::filesystem::path& root);

// Records what the host's install made: its files and the containers it
// added in them in the host's record, the folders (those made for the
// records too) in the record of folders that all hosts share. Why it could
// not be done; empty when it was.
std::string RecordInstall(const Host& host, const std::filesystem::path& root,
                          const InstallRecord& made, bool root_owned);

// Deletes the host's record, then removes every folder install made that is
// left empty, and the record of folders with the last host's record.
struct Forgotten {
  std::string report;   // a line per folder removed
  std::string problem;  // why a record could not be written or deleted
};
Forgotten ForgetInstall(const Host& host, const std::filesystem::path& root, bool root_owned);

// Why the host would not load the system plugin: its configuration does not
// name it. Empty when it does, or when the host needs no list.
std::string PluginListProblem(const Host& host, const std::filesystem::path& root = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_SYSTEM_SCOPE_H_
