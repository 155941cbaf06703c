// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_BRACE_H_
#define OSTREL_SHELL_BRACE_H_

#include <cstddef>
#include <vector>

#include "shell/syntax.h"

namespace ostrel::shell {

// The most words one brace expansion may give; a word that would give more
// is left as written.
inline constexpr std::size_t kMaxBraceWords = 64;

// Brace expansion of one word as bash makes it: {a,b,c} lists and {1..3},
// {a..e}, {01..10..2} sequences, nested and side by side, in the word's
// unquoted literal text only (quoted parts and expansions are carried along
// whole, inside an alternative or beside it). A word with no brace
// expansion, or one that would give more than kMaxBraceWords words, comes
// back alone and unchanged.
std::vector<Word> ExpandBraces(const Word& word);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_BRACE_H_
