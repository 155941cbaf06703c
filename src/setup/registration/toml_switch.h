// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_
#define OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_

#include <optional>
#include <string_view>

// One boolean of a TOML file, such as Codex's `codex_hooks` under
// `[features]` in its config.toml: a reader of just enough TOML to find it,
// total on any text.
namespace ostrel::setup {

// The value of `key` in the table `table` (written as a `[table]` header, or
// as the dotted key `table.key` before any header), when it is `true` or
// `false`. No value when it is not there, is not a boolean, or is given
// twice (a file the host refuses). Multi-line strings and arrays are
// skipped, so that a line inside them is not read as a header or a key.
std::optional<bool> TomlBoolean(std::string_view text, std::string_view table,
                                std::string_view key);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_TOML_SWITCH_H_
