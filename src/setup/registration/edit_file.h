// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_EDIT_FILE_H_
#define OSTREL_SETUP_REGISTRATION_EDIT_FILE_H_

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "setup/files/settings_file.h"
#include "setup/registration/outcome.h"

// An edit of one file: planned from the text as read, without I/O, then
// written with care.
namespace ostrel::setup {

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
// dry_run, prints it as a diff, or the refusal the write would meet). When
// the file changed between reading and writing, it is read and the change
// planned again, up to kWriteAttempts times.
Outcome EditFile(const std::filesystem::path& file, const EditOptions& options,
                 const EditPlanner& planner);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_EDIT_FILE_H_
