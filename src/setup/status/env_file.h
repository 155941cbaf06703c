// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_ENV_FILE_H_
#define OSTREL_SETUP_STATUS_ENV_FILE_H_

#include <optional>
#include <string>
#include <string_view>

// A `.env` file read as the dotenv reader that Gemini CLI and Qwen Code use
// reads it: total on any text.
namespace ostrel::setup {

// The value the text gives `name`: the last of its assignments, as
// `NAME=value`, `export NAME=value` or `NAME: value`; a value in single,
// double or back quotes may span lines and loses its quotes (a double-quoted
// one has its \n and \r made line breaks), an unquoted one ends at a `#` and
// is trimmed. No value when the text assigns none.
std::optional<std::string> EnvFileValue(std::string_view text, std::string_view name);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_ENV_FILE_H_
