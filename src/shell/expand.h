// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_EXPAND_H_
#define OSTREL_SHELL_EXPAND_H_

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::shell {

// One word of a command after expansion. Where a part's value is not known
// (the environment, a command's output, a file) the word is cut there: its
// known stretches are `pieces`, in order, and bash's word is some text that
// holds them in that order with unknown text between. A word with no cut has
// exactly one piece.
struct Field {
  std::vector<std::string> pieces;
  bool Known() const { return pieces.size() == 1; }
};

// A simple command after expansion: the words bash would pass to it.
struct ExpandedCommand {
  std::vector<Field> words;
};

// The commands of a script as bash would run them, one after the other with
// the values known so far: assignments made in the script are known, the
// positional parameters are empty (the host runs the string with no
// arguments) and everything else is not known. Runs nothing, reads nothing.
std::vector<ExpandedCommand> ExpandScript(std::string_view source);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_EXPAND_H_
