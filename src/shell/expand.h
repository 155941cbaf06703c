// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_EXPAND_H_
#define OSTREL_SHELL_EXPAND_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::shell {

// How deep scripts inside scripts are read (bash -c, eval, $(…), a
// here-document given to a shell).
inline constexpr int kMaxScriptDepth = 3;

// The text that expansion may make while reading a source of `bytes`: four
// times its size, and at least 4096 bytes, so that a short command may still
// make a longer word.
constexpr std::size_t ExpansionBudget(std::size_t bytes) {
  constexpr std::size_t kFactor = 4;
  constexpr std::size_t kFloor = 4096;
  return kFactor * bytes > kFloor ? kFactor * bytes : kFloor;
}

// One word of a command after expansion. Where a part's value is not known
// (the environment, a command's output, a file) the word is cut there: its
// known stretches are `pieces`, in order, and bash's word is some text that
// holds them in that order with unknown text between. A word with no cut has
// exactly one piece.
struct Field {
  std::vector<std::string> pieces;
  // Whether the word is only a parameter that names the shell itself ($0,
  // ${!#}, $BASH), whose text is not known but whose program is.
  bool names_shell = false;
  bool Known() const { return pieces.size() == 1; }
};

// An assignment of a simple command after expansion: before its name
// (`x=1 cmd`) or as the argument of a declaration (`export x=1`). An array's
// value, or one not known, has no piece.
struct ExpandedAssignment {
  std::string name;
  Field value;
};

// A redirection of a simple command after expansion: a file written (`>`,
// `>>`, `&>`), or the text given on standard input (a here-document or a
// here-string, with the newline bash adds to the latter).
struct ExpandedRedirect {
  enum class Kind : std::uint8_t { kOutputFile, kInputText, kOther };
  Kind kind = Kind::kOther;
  Field value;
};

// A simple command after expansion: the words bash would pass to it, and,
// for a sink that asks for them (ExpansionSink::WantsCommandParts), its
// assignments and redirections.
struct ExpandedCommand {
  std::vector<Field> words;
  std::vector<ExpandedAssignment> assignments;
  std::vector<ExpandedRedirect> redirects;
};

// The commands of a script as bash would run them, one after the other with
// the values known so far: assignments made in the script are known, the
// positional parameters are empty (the host runs the string with no
// arguments) and everything else is not known. Runs nothing, reads nothing.
std::vector<ExpandedCommand> ExpandScript(std::string_view source);

// Receives everything an expansion makes, at every level of scripts inside
// scripts: each command's words and each value assigned or redirected.
class ExpansionSink {
 public:
  virtual ~ExpansionSink() = default;
  // A command after expansion; `depth` is 0 for the text itself, 1 for a
  // script it runs inside itself, and so on. `via` names the filters that
  // decoded the script it stands in ("base64 -d | gunzip"), empty when the
  // script was written as it is.
  virtual void OnCommand(const ExpandedCommand& command, int depth, std::string_view via) = 0;
  // A value that is no command word: an assignment's, a redirection's, a
  // here-document's, or text that filters decoded and nothing ran.
  virtual void OnValue(const Field& value, int depth, std::string_view via) = 0;
  // Whether OnCommand's commands carry their assignments and redirections;
  // the copies they take are made only for a sink that reads them.
  virtual bool WantsCommandParts() const { return false; }
};

// Expands the script and the scripts inside it down to `max_depth`, giving
// what it makes to `sink`. `byte_budget` bounds the text that expansion may
// make in all: past it, values are not known. False when a bound left
// something unread: the budget ran out, or a script lay deeper than
// `max_depth`.
bool ExpandScriptInto(std::string_view source, int max_depth, std::size_t byte_budget,
                      ExpansionSink& sink);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_EXPAND_H_
