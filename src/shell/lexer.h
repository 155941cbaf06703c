// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_LEXER_H_
#define OSTREL_SHELL_LEXER_H_

#include <string_view>

#include "shell/syntax.h"

namespace ostrel::shell {

// Reads a script into commands, words and parts as bash would, without
// giving anything a value. Total: text bash would reject (an open quote, a
// "$(" or "${" without its end, a here-document with no end line) is read as
// far as it goes, the open construct running to the end of the source.
// Nesting deeper than the lexer follows (quotes, ${…}, $((…)) inside one
// another) is kept as a command substitution with empty text, which has no
// value, so no input recurses without bound.
Script Lex(std::string_view source);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_LEXER_H_
