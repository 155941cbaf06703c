// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_HOOK_ENTRIES_H_
#define OSTREL_SETUP_REGISTRATION_HOOK_ENTRIES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/json/edit.h"
#include "setup/registration/hook_command.h"

namespace ostrel::setup {

// The edits work on the file's text: only the bytes of our entries change,
// and what is inserted follows the file's own style (indentation, line ends,
// separators). A text of nothing but blanks is an empty document.

// One entry of ours in a host's file.
struct FoundEntry {
  std::string command;   // our command line, from the member the host runs when it is there
  std::string inactive;  // why the host would not run it for every call; empty when it would
};

// Our entries in a host's file, or why the file cannot be read soundly.
struct EntryScan {
  std::string problem;
  std::vector<FoundEntry> entries;
};

// An entry is ours when a member that holds a command line (command, bash,
// powershell) holds one that ReadOurCommand accepts with `hook_path`.
EntryScan FindEntries(std::string_view text, const Host& host, std::string_view hook_path = {});

// What an edit made of the text, or why it could not be made.
struct EditResult {
  std::string problem;    // the text is left as it is when this is set
  std::string text;       // the new text
  bool updated = false;   // an entry of ours was there before (install)
  std::size_t found = 0;  // entries of ours before the edit
  std::string inactive;   // why the host would still not run our entry after the edit
};

// Registers the invocation's command line for the host's pre-tool-use event;
// an entry is ours when it runs the invocation's hook, or any program named
// qz-ostrel-hook. The first entry of ours keeps its place and gets the
// command line (and "type", member and
// matcher that make the host run it for every call), further entries of ours
// are dropped, and a new entry is appended when there was none. An entry
// that also holds another program's command line is left as it is.
EditResult InstallEntry(std::string_view text, const Host& host, const Invocation& invocation);

// Drops every entry of ours: a group left without hooks goes too, and so do
// the event list and the "hooks" object left empty by that when they are in
// `made` (the containers install made), or when `made` is null (nothing was
// recorded). From an entry that also holds another program's command line
// only our members are dropped.
EditResult RemoveEntries(std::string_view text, const Host& host, std::string_view hook_path = {},
                         const std::vector<MemberPath>* made = nullptr);

// Adds the string `value` to the top-level list `member` of a configuration
// file (a "plugin" list, say), making the list when there is none; `found`
// counts the elements already equal to it, and the text is unchanged then.
EditResult AddListString(std::string_view text, const Host& host, std::string_view member,
                         std::string_view value);

// Drops every element of the top-level list `member` equal to the string
// `value`; the list stays, empty or not, unless `drop_emptied` (install made
// it) and it is left empty. `found` counts them.
EditResult RemoveListString(std::string_view text, const Host& host, std::string_view member,
                            std::string_view value, bool drop_emptied = false);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_HOOK_ENTRIES_H_
