// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_REGISTRATION_H_
#define OSTREL_SETUP_REGISTRATION_REGISTRATION_H_

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/files/settings_file.h"
#include "setup/registration/hook_entries.h"
#include "setup/registration/named.h"

namespace ostrel::setup {

enum class Scope { kUser, kProject, kSystem };

// Every scope, in the order status lists them and `test` looks for a
// registration.
inline constexpr std::array<Named<Scope>, 3> kScopeNames = {{
    {"user", Scope::kUser},
    {"project", Scope::kProject},
    {"system", Scope::kSystem},
}};

// The scope's name.
std::string_view NameOf(Scope scope);

// The file that holds a host's registration in a scope, or why there is none.
struct HostFile {
  std::optional<std::filesystem::path> path;
  std::string problem;
};

// User scope: under $<home_variable> when the host honours one and it is
// set, else under $HOME. Project scope: under `project_dir`. System scope:
// FindSystemFile (system_scope.h), under `system_root` when that is given.
HostFile FindHostFile(const Host& host, Scope scope, const std::filesystem::path& project_dir,
                      const std::filesystem::path& system_root = {});

// What a command did: the exit status and the text for each stream.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Exit statuses of the set-up program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// How often a file that changed between reading and writing is read and
// edited again before the program gives up.
inline constexpr int kWriteAttempts = 5;

inline constexpr mode_t kNewSettingsMode = 0666;

// What to do with a host's file, decided from its text as read.
struct EditPlan {
  std::optional<Outcome> final;  // nothing to write: a refusal or nothing to change
  std::string after;             // the new text
  bool remove_file = false;      // delete the file instead of writing it
  mode_t new_mode = kNewSettingsMode;
  mode_t required_bits = 0;
  std::string done;      // the report once written
  std::string inactive;  // why the host will still not run the entry
};

using EditPlanner = std::function<EditPlan(const FileText&)>;

// A refusal to edit the file, which is left untouched.
Outcome Refusal(const std::filesystem::path& file, std::string_view problem);
EditPlan Refused(const std::filesystem::path& file, std::string_view problem);

// Nothing to write; `inactive` says why the host will still not run the entry.
EditPlan NothingToDo(std::string_view what, const std::filesystem::path& file,
                     std::string_view inactive = {});

// Reads the file, plans the change from what was read and writes it (with
// `dry_run`, prints it as a diff, or the refusal the write would meet). When
// the file changed between reading and writing, it is read and the change
// planned again, up to kWriteAttempts times.
Outcome EditFile(const std::filesystem::path& file, bool dry_run, const EditPlanner& planner);

// Registers the command line in the host's file. With `dry_run` the change is
// printed as a diff and nothing is written. When the host would still not
// run the entry (hooks switched off elsewhere in the file), the status is
// kExitRefused and the reason is on standard error.
Outcome Install(const Host& host, const std::filesystem::path& file, std::string_view command,
                bool dry_run);

// Removes every registration of ours from the host's file; `hook_path` names
// a hook that is ours beside any program named qz-ostrel-hook.
Outcome Remove(const Host& host, const std::filesystem::path& file, bool dry_run,
               std::string_view hook_path = {});

// What a host's file holds of ours.
struct Registration {
  bool exists = false;
  std::string problem;              // why the file could not be read
  std::vector<FoundEntry> entries;  // our entries in it, in file order
  bool foreign = false;             // a whole file of ours would go there, but it is not ours
};

Registration FindRegistration(const Host& host, const std::filesystem::path& file,
                              std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_REGISTRATION_H_
