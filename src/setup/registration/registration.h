// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_REGISTRATION_H_
#define OSTREL_SETUP_REGISTRATION_REGISTRATION_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/registration/hook_command.h"
#include "setup/registration/hook_entries.h"
#include "setup/registration/install_record.h"
#include "setup/registration/outcome.h"

// Registering the hook in one host file, taking it out again, and finding
// what a file holds of ours, for each of the hosts' layouts: an entry in a
// settings file, a hook file, a plugin file.
namespace ostrel::setup {

// Registers the invocation in the host's file. With dry_run the change is
// printed as a diff and nothing is written. When the host would still not
// run the entry (hooks switched off elsewhere in the file), the status is
// kExitRefused and the reason is on standard error.
Outcome Install(const Host& host, const std::filesystem::path& file, const Invocation& invocation,
                const EditOptions& options);

// Removes every registration of ours from the host's file; `hook_path` names
// a hook that is ours beside any program named qz-ostrel-hook. With `made`,
// what install recorded that it made in the file, only that goes of the
// containers and the file left empty.
Outcome Remove(const Host& host, const std::filesystem::path& file, const EditOptions& options,
               std::string_view hook_path = {}, const MadeInFile* made = nullptr);

// What a host's file holds of ours.
struct Registration {
  bool exists = false;
  std::string problem;              // why the file could not be read
  std::string text;                 // the file's text as read
  std::vector<FoundEntry> entries;  // our entries in it, in file order
  bool foreign = false;             // a whole file of ours would go there, but it is not ours
};

Registration FindRegistration(const Host& host, const std::filesystem::path& file,
                              std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_REGISTRATION_H_
