// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_OUTCOME_H_
#define OSTREL_SETUP_REGISTRATION_OUTCOME_H_

#include <string>

namespace ostrel::setup {

// What a command did: the exit status and the text for each stream.
struct Outcome {
  int status = 0;
  bool changed = false;  // a file was written, or (dry run) would be
  std::string out;
  std::string err;
};

// Exit statuses of the set-up program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// How a command that edits files goes about it.
struct EditOptions {
  bool dry_run = false;     // print each change as a diff and write nothing
  bool root_owned = false;  // what is written belongs to root (the system scope run by root)
  // remove: a file that holds exactly what install writes into a missing one
  // goes as a whole (the system scope, whose files install makes)
  bool remove_made_files = false;
};

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_OUTCOME_H_
