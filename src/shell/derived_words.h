// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_DERIVED_WORDS_H_
#define OSTREL_SHELL_DERIVED_WORDS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/expand.h"

namespace ostrel::shell {

// The most bytes the derived words of a text of `bytes` hold: as much as
// expansion may make (four times its bytes, and at least 4096, so that a
// short command's brace list or curl glob is read whole).
constexpr std::size_t DerivedBytesBound(std::size_t bytes) { return ExpansionBudget(bytes); }
// The longest text that is read as a script; a longer one that the scan
// cannot skip is not read, and counts as not read whole.
inline constexpr std::size_t kMaxReadTextBytes = std::size_t{1} << 20;

// The words bash would make of a shell command text that the text does not
// hold as written: every command's words after quote removal, expansion of
// the values the text itself sets, and brace expansion, and the words of
// the scripts it runs inside itself, down to kMaxScriptDepth. Each word
// comes once, in the order found; a word cut by an unknown value gives its
// known pieces. Pure: runs nothing, reads no environment or file.
std::vector<std::string> DeriveWords(std::string_view text);

// One derived word, and the filters that decoded the text it came from
// ("base64 -d | gunzip"; empty when no filter made it).
struct DerivedWord {
  std::string text;
  std::string via;
};

// The derived words, and whether they are all of them: false when a bound
// (the depth, the bytes) left some unread, so that a caller can refuse what
// it could not read whole rather than let padding hide a word.
struct DerivedWords {
  std::vector<DerivedWord> words;
  bool complete = true;
};
DerivedWords DeriveAllWords(std::string_view text);

// DeriveAllWords without the scan that skips a text whose words are all as
// written (WordsAreAsWritten): what that scan must never hide.
DerivedWords DeriveAllWordsUnskipped(std::string_view text);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_DERIVED_WORDS_H_
