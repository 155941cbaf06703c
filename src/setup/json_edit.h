// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_JSON_EDIT_H_
#define OSTREL_SETUP_JSON_EDIT_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/host_table.h"

namespace ostrel::setup {

// Member order is kept as the file has it.
using Json = nlohmann::ordered_json;

// A host's settings file read as JSON.
struct ParsedSettings {
  std::optional<Json> document;  // no value when the text is not usable
  std::string problem;           // why, in a few words
};

// Parses strictly: comments, trailing commas and the like are refused. A
// text of nothing but white space is an empty object.
ParsedSettings ParseSettings(std::string_view text);

// The document as hosts write theirs: two-space indentation, final newline.
std::string SerializeSettings(const Json& document);

// What an edit did, or why it could not be done.
struct EditResult {
  std::string problem;    // the document has the wrong type where the hooks go
  std::size_t found = 0;  // entries of ours found before the edit
};

// Registers `command` for the host's pre-tool-use event: our first entry gets
// the command line, further entries of ours are dropped, and a new entry is
// appended when there was none. Everything else is left as it was.
EditResult InstallEntry(Json& document, const HostSpec& host, std::string_view command);

// Drops every entry of ours. A group left without hooks and an event list
// left empty by that are dropped too.
EditResult RemoveEntries(Json& document, const HostSpec& host);

// The command lines of our entries, in file order; `problem` as for the edits.
std::vector<std::string> FindOurCommands(const Json& document, const HostSpec& host,
                                         std::string& problem);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_JSON_EDIT_H_
