// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_PARAMETER_OPS_H_
#define OSTREL_SHELL_PARAMETER_OPS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/syntax.h"

// The operations of ${…} on a known value, as bash 5 makes them. Patterns
// are glob patterns in which a backslash makes the next byte literal: the
// expander escapes every byte that was quoted in the script.
namespace ostrel::shell {

// Whether the whole of `text` matches the glob `pattern` (*, ?, [...] with
// ranges, negation by ! or ^, and [:class:]).
bool GlobMatches(std::string_view pattern, std::string_view text);

// ${v#p}, ${v##p}, ${v%p}, ${v%%p}: `op` is one of the four removal ops.
std::optional<std::string> RemovePattern(std::string_view value, std::string_view pattern,
                                         ParameterOp op);

// ${v/p/r}, ${v//p/r}, ${v/#p/r}, ${v/%p/r}: `op` is one of the four replace
// ops. `replacement` is escaped like a pattern: an unescaped "&" stands for
// the matched text (bash 5.2's patsub_replacement, on by default), and the
// backslashes are removed.
std::optional<std::string> ReplacePattern(std::string_view value, std::string_view pattern,
                                          std::string_view replacement, ParameterOp op);

// ${v^p}, ${v^^p}, ${v,p}, ${v,,p}, ${v~p}, ${v~~p}: ASCII letters only; an
// empty pattern matches every byte.
std::optional<std::string> ChangeCase(std::string_view value, std::string_view pattern,
                                      ParameterOp op);

// ${v:offset} and ${v:offset:length} on a string, with bash's rules for
// negative offsets and lengths; no value where bash reports an error.
std::optional<std::string> Substring(std::string_view value, std::int64_t offset,
                                     std::optional<std::int64_t> length);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_PARAMETER_OPS_H_
