// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_CHARACTERS_H_
#define OSTREL_SHELL_CHARACTERS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/syntax.h"

// The ${…} operations on text counted in characters, as bash counts them in
// the UTF-8 locales the hosts run it in (a byte that starts no character is
// one of its own). On ASCII text they are the byte operations of
// parameter_ops.h; no value where the result would be the locale's own.
namespace ostrel::shell {

// ${#v}.
std::size_t CharacterLength(std::string_view text);

// ${v:offset:length}.
std::optional<std::string> CharacterSubstring(std::string_view text, std::int64_t offset,
                                              std::optional<std::int64_t> length);

// ${v#p} and the other removals, "?" and "[…]" taking one character.
std::optional<std::string> RemoveCharacters(std::string_view value, std::string_view pattern,
                                            ParameterOp op);

// ${v/p/r} and the other replacements, likewise.
std::optional<std::string> ReplaceCharacters(std::string_view value, std::string_view pattern,
                                             std::string_view replacement, ParameterOp op);

// ${v^p} and the other case changes: ASCII and Latin-1 letters; no value for
// text holding other letters with a case, or a pattern on text that is not
// ASCII, whose mapping is the locale's.
std::optional<std::string> ChangeCharacterCase(std::string_view value, std::string_view pattern,
                                               ParameterOp op);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_CHARACTERS_H_
