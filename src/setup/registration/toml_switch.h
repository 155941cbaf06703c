// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_
#define OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_

#include <optional>
#include <string>
#include <string_view>

// One boolean of a TOML file, such as Codex's `codex_hooks` under
// `[features]` in its config.toml or its requirements.toml: a reader of just
// enough TOML to find it, and to set it and take it out again, total on any
// text.
namespace ostrel::setup {

// The value of `key` in the table `table` (written as a `[table]` header, or
// as the dotted key `table.key` before any header), when it is `true` or
// `false`. No value when it is not there, is not a boolean, or is given
// twice (a file the host refuses). Multi-line strings and arrays are
// skipped, so that a line inside them is not read as a header or a key.
std::optional<bool> TomlBoolean(std::string_view text, std::string_view table,
                                std::string_view key);

// What an edit of the boolean made of the text, or why it was not made.
struct TomlEdit {
  std::string problem;      // the text cannot be edited soundly; it is left as it is
  std::string text;         // the new text
  bool changed = false;     // the text differs from the old one
  std::optional<bool> was;  // the value the key held before it was set
  bool made_table = false;  // the [table] header was added with the key
};

// Sets `key` of `table` to `value`: its value replaced when it is there,
// else a line added under the table's header, or a header and the line at
// the end of the text. A text with a line that is not TOML, the table or key
// twice, a key that holds something other than a boolean, or a table made by
// dotted keys or an inline table (to which a header would be a second
// definition) is a problem.
TomlEdit SetTomlBoolean(std::string_view text, std::string_view table, std::string_view key,
                        bool value);

// Takes out what SetTomlBoolean made when the key still holds `value`: the
// value `was` given back, or the key's line taken out, and with `drop_table`
// the header when its table is left without keys (and the blank line put
// before it when it ends the text).
TomlEdit UnsetTomlBoolean(std::string_view text, std::string_view table, std::string_view key,
                          bool value, std::optional<bool> was, bool drop_table);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_
