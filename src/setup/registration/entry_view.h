// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_ENTRY_VIEW_H_
#define OSTREL_SETUP_REGISTRATION_ENTRY_VIEW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/json/edit.h"

// A host's file read as its entry shapes: the path from the top level to the
// pre-tool-use event's list, the entries on it that are ours, and the
// switches that turn hooks off. Shared by the edits (hook_entries.cpp) and
// the list edits (list_entries.cpp); read once for install and for status.
namespace ostrel::setup {

// Where a second member of a name on the way is reported.
inline constexpr std::string_view kOnTheWay = "on the way to the hook's entry";

// Members of the hosts' entry shapes.
inline constexpr std::string_view kHooksMember = "hooks";      // the events map, a group's hooks
inline constexpr std::string_view kMatcherMember = "matcher";  // a group's tools
inline constexpr std::string_view kTypeMember = "type";        // an entry's kind
inline constexpr std::string_view kCommandType = "command";    // the kind that runs a command
inline constexpr std::string_view kDisabledMember =
    kHooksConfigDisabled;  // the hooks a host turns off

// A hook object that holds a command line of ours.
struct Hook {
  std::size_t group = 0;             // index in the event list
  std::optional<std::size_t> index;  // index in the group's hooks, nested layout only
  JsonValue value;
  std::vector<JsonMember> members;
  std::vector<std::size_t> ours;   // members that hold our command line
  std::optional<std::size_t> run;  // the first of them that the host runs
  bool wholly_ours = false;        // no member holds another program's command line
  bool type_wrong = false;
  bool matcher_wrong = false;
  std::string command;
  std::string reason;  // why the host would not run it for every call
};

// A group of the nested layout.
struct Group {
  std::optional<JsonMember> matcher;
  std::optional<JsonValue> hooks;
  std::vector<JsonValue> elements;
};

// What the text holds on the path to our entries; `problem` (the document's)
// is set when it cannot be read soundly.
struct View : Document {
  std::optional<JsonMember> hooks_member;  // the events map's member when it is "hooks"
  std::optional<JsonValue> events;         // the events map
  std::vector<JsonMember> events_members;
  std::optional<JsonMember> event;  // the pre-tool-use event's list
  std::vector<JsonValue> list;
  std::vector<Group> groups;  // one per list element, nested layout only
  std::vector<Hook> hooks;
  std::string host_reason;            // a switch that turns every hook off
  std::vector<std::string> disabled;  // hooks the host's configuration turns off by name
};

// The text as the host's file: its syntax, and a refusal worded for the host.
Document ReadHostDocument(std::string_view text, const Host& host);

// The whole path to our entries. An entry is ours when a member that holds a
// command line (command, bash, powershell) holds one that ReadOurCommand
// accepts with `hook_path`.
View ReadView(std::string_view text, const Host& host, std::string_view hook_path);

// Whether the host runs the member of that name.
bool RunsMember(const Host& host, std::string_view name);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_ENTRY_VIEW_H_
