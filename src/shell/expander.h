// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_EXPANDER_H_
#define OSTREL_SHELL_EXPANDER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/arithmetic.h"
#include "shell/command_output.h"
#include "shell/expand.h"
#include "shell/field_builder.h"
#include "shell/syntax.h"
#include "text/ascii.h"

// The expander's own machinery, shared by expand.cpp (the entry points),
// expand_words.cpp (words and their parts), expand_parameters.cpp (${…}),
// expand_commands.cpp (commands, pipelines, loops, assignments) and
// expand_builtins.cpp (what the commands it follows do). Not for use
// outside it.
namespace ostrel::shell::expanding {

// The bytes bash splits unquoted expansions on when the script sets no IFS.
constexpr std::string_view kDefaultIfs = " \t\n";

enum class State : std::uint8_t { kUnknown, kUnset, kSet };

struct Variable {
  State state = State::kUnknown;
  bool exported = false;
  bool is_array = false;
  std::string value;
  std::map<std::int64_t, std::string> elements;
};

// What one shell knows: its variables (a name it has not set is not known,
// since it may come from the environment) and its positional parameters.
struct Shell {
  std::unordered_map<std::string, Variable> variables;
  bool positionals_known = true;
  std::vector<std::string> positionals;
};

// The value of a parameter before its operator is applied.
struct Value {
  State state = State::kUnknown;
  // $@, $*, ${a[@]}, ${a[*]}: a list of words; `star` joins them into one.
  bool is_list = false;
  bool star = false;
  std::vector<std::string> list;
  // The index of each word of the list: array keys, or 1, 2, … for $@.
  std::vector<std::int64_t> indices;
  std::string scalar;
  bool names_shell = false;

  bool Null() const {
    if (state != State::kSet) return true;
    if (!is_list) return scalar.empty();
    return list.empty() || (list.size() == 1 && list[0].empty());
  }
};

// Counts the text expansion makes against one budget for the whole reading.
class Budget {
 public:
  explicit Budget(std::size_t bytes) : left_(bytes) {}
  bool Take(std::size_t bytes) {
    if (bytes > left_) {
      left_ = 0;
      exhausted_ = true;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  bool Exhausted() const { return exhausted_; }
  std::size_t Left() const { return left_; }
  // What a filter computed was cut at the bound.
  void Exhaust() { exhausted_ = true; }

 private:
  std::size_t left_;
  bool exhausted_ = false;
};

inline bool IsName(std::string_view text) {
  if (text.empty() || ascii::IsDigit(text[0])) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return ascii::IsLetterOrDigit(c) || c == '_'; });
}

inline bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), ascii::IsDigit);
}

template <typename Table>
inline bool Among(const Table& table, std::string_view name) {
  return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

inline std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i];
  }
  return out;
}

// The variables of a shell as an arithmetic expression sees them.
class ShellArithmetic : public ArithmeticVariables {
 public:
  explicit ShellArithmetic(Shell& shell) : shell_(shell) {}
  std::optional<std::string> Get(std::string_view name,
                                 std::optional<std::int64_t> index) override {
    const auto it = shell_.variables.find(std::string(name));
    if (it == shell_.variables.end()) return std::nullopt;
    const Variable& v = it->second;
    if (v.state == State::kUnknown) return std::nullopt;
    if (v.state == State::kUnset) return std::string();
    if (!v.is_array) {
      if (index && *index != 0) return std::string();
      return v.value;
    }
    const auto element = v.elements.find(index.value_or(0));
    return element == v.elements.end() ? std::string() : element->second;
  }
  void Set(std::string_view name, std::optional<std::int64_t> index, std::int64_t value) override {
    Variable& v = shell_.variables[std::string(name)];
    const std::string text = std::to_string(value);
    if (index || v.is_array) {
      if (!v.is_array && v.state == State::kSet) v.elements[0] = v.value;
      if (v.state == State::kUnknown) v.elements.clear();
      v.is_array = true;
      v.state = State::kSet;
      v.elements[index.value_or(0)] = text;
    } else {
      v.state = State::kSet;
      v.value = text;
    }
  }

 private:
  Shell& shell_;
};

// One level of reading: the shell whose values it uses, and how deep it is.
struct Frame {
  Shell* shell;
  int depth;
  bool in_function = false;
  std::vector<ExpandedCommand>* collected = nullptr;
  // The filters that made the script's text, when it was decoded; the text
  // that names them outlives the reading of the script.
  std::string_view via;
  // Whether what the script writes is read: it stands in $(…) or <(…).
  // Elsewhere only text piped on to another command is computed.
  bool output_read = false;
};

// What a command did with the text on its standard input.
enum class InputUse : std::uint8_t {
  kOther,  // ignored it, or gave it to a program not followed
  kRead,   // decoded it as a filter, or ran it as a script
};

// What a command may read beyond its words: its standard input when known,
// the text of the process substitution it sources, and where it tells what
// it did with its input.
struct CommandInput {
  const Stream* input = nullptr;
  const Stream* sourced = nullptr;
  InputUse* use = nullptr;
  // Whether what the command writes is read (piped on, or in $(…)).
  bool output_wanted = true;
};

class Expander {
 public:
  Expander(int max_depth, std::size_t budget, ExpansionSink* sink)
      : max_depth_(max_depth), budget_(budget), sink_(sink) {}

  // Whether every script was read whole: none deeper than max_depth_, none
  // past the lexer's bounds, and the budget never ran out.
  bool Complete() const { return !too_deep_ && !budget_.Exhausted(); }

  // Reads the script; gives what it writes on its standard output when
  // that is known.
  std::optional<Stream> RunScript(std::string_view source, Frame& frame);

 private:
  // --- words -------------------------------------------------------------

  std::vector<Field> ExpandWords(const std::vector<Word>& words, Frame& frame);

  // A word's text without field splitting: an assignment's value, a
  // redirection's target, a here-document.
  Field ExpandString(const Word& word, Frame& frame, bool tilde);

  std::optional<std::string> ExpandText(const Word& word, Frame& frame);

  std::optional<std::string> ExpandPattern(const Word& word, Frame& frame, bool quoted);

  // A "~" that starts a word unquoted names a home folder, which is not
  // known: the text up to the first "/" is cut out.
  static bool LeadingTilde(const std::vector<WordPart>& parts);
  static void ExpandTilde(const std::vector<WordPart>& parts, FieldBuilder& out);

  // `split_literals`: unquoted text written in the script is split as an
  // expansion's would be, as in the operand of an unquoted ${v:-a b}.
  void ExpandParts(const std::vector<WordPart>& parts, bool quoted, FieldBuilder& out, Frame& frame,
                   bool skip_tilde, bool split_literals = false);

  void Append(FieldBuilder& out, std::string_view text, bool quoted, bool expanded);

  void ExpandPart(const WordPart& part, bool quoted, FieldBuilder& out, Frame& frame,
                  bool split_literals);

  // --- parameters ----------------------------------------------------------

  Value Positional(std::size_t n, const Frame& frame) const;

  bool PositionalsKnown(const Frame& frame) const;

  Value Lookup(std::string_view name, const Parameter* subscripted, Frame& frame);

  Value ParameterValue(const Parameter& p, Frame& frame);

  void Emit(const Value& v, bool quoted, FieldBuilder& out);

  // Applies `op` to each word of a list or to the scalar; no value when one
  // application has none.
  template <typename Op>
  static bool Map(Value& v, Op op) {
    if (v.is_list) {
      for (std::string& item : v.list) {
        std::optional<std::string> changed = op(item);
        if (!changed) return false;
        item = std::move(*changed);
      }
      return true;
    }
    std::optional<std::string> changed = op(v.scalar);
    if (!changed) return false;
    v.scalar = std::move(*changed);
    return true;
  }

  void ExpandParameter(const Parameter& p, bool quoted, FieldBuilder& out, Frame& frame);

  // ${v@U}, ${v@L}, ${v@u} and ${v@Q}; the other transforms are not known.
  void ExpandTransform(const Parameter& p, Value& v, bool quoted, FieldBuilder& out);

  void ExpandSubstring(const Parameter& p, Value& v, bool quoted, FieldBuilder& out, Frame& frame);

  // ${a[@]:offset:length}: the words whose index is at or after the offset
  // (counted back from the end when negative), at most `length` of them.
  // A slice of $@ from 0 starts with $0, which is not known.
  static bool SliceList(Value& v, bool positional, std::int64_t offset,
                        std::optional<std::int64_t> length);

  // --- arithmetic and command output -------------------------------------

  std::optional<std::int64_t> Arithmetic(const std::vector<WordPart>& parts, Frame& frame);

  std::optional<std::int64_t> ArithmeticWord(const Word& word, Frame& frame);

  // The output of $(…): read as a script one level down in a copy of the
  // shell (a subshell), known when what its commands write is known.
  std::optional<std::string> CommandOutput(const std::string& source, Frame& frame);

  std::optional<Stream> SubshellOutput(const std::string& source, Frame& frame);

  // <(…) and >(…) expand to the name of a pipe, which is not known; their
  // script is read, and what it writes kept for a source command that asked.
  void ProcessSubstitution(const std::string& source, FieldBuilder& out, Frame& frame);

  // --- commands ------------------------------------------------------------

  // Runs commands [from, to), passing each pipeline's text along; gives
  // what they write when it is known. A pipe out of the last one leads out
  // of the range (a loop's body piped on) and is the caller's.
  std::optional<Stream> RunCommands(const std::vector<Command>& commands, std::size_t from,
                                    std::size_t to, Frame& frame);

  // Decoded text that no filter or shell reads on: its words may still
  // reach an address (curl "$(… | base64 -d)", … | xargs curl).
  void ReadAsValue(const Stream& text, const Frame& frame);

  // A for loop over known words whose body only assigns and writes is read
  // once per word with its variable set, so that a word it assembles is
  // known; any other loop's body is read once, its variable not known.
  std::optional<Stream> RunLoop(const std::vector<Command>& commands, std::size_t head,
                                std::size_t end, Frame& frame, bool wanted);

  // Whether the commands only assign values and write them with echo or
  // printf, with no pipe, redirection or loop among them.
  static bool OnlyWrites(const std::vector<Command>& commands, std::size_t from, std::size_t to);

  std::optional<Stream> RunCommand(const Command& command, Frame& outer, const Stream* piped,
                                   bool wanted);

  void Assign(const Assignment& assignment, Frame& frame, bool exported, bool opaque);

  void AssignArray(const Assignment& assignment, Variable& var, Frame& frame);

  // declare -l and -u: the value assigned is lowered or raised.
  static void ChangeValueCase(const std::string& name, ParameterOp op, Frame& frame);

  static bool HasOption(const ExpandedCommand& command, char option);

  // declare -A, -i, -n and the like change what an assigned value becomes;
  // such values are not known (-l and -u are followed: see CaseAttribute).
  static bool DeclaresAttributes(const ExpandedCommand& command);

  static void MarkExported(const ExpandedCommand& command, Frame& frame);

  // What a command does that the reading follows: scripts it runs, values
  // it sets, text it writes. `at` is where the command's name stands among
  // the words (after wrappers such as env, exec or xargs). Gives what it
  // writes when that is known.
  std::optional<Stream> Run(const std::vector<Field>& words, std::size_t at,
                            const std::vector<Field>& inputs, Frame& frame, bool more_arguments,
                            const CommandInput& in);

  // What a command of known words writes: echo, printf, a filter of known
  // input.
  std::optional<Stream> Writes(const std::vector<Field>& words, std::size_t at,
                               const CommandInput& in);

  // printf -v name FORMAT ARGS: the text is assigned, not written.
  void PrintInto(const std::vector<Field>& words, Frame& frame);

  std::optional<Stream> RunEval(const std::vector<Field>& words, std::size_t from, Frame& frame);

  // source FILE and . FILE, in this shell: read when the file is the
  // standard input or a process substitution whose text is known.
  std::optional<Stream> RunSource(const std::vector<Field>& words, std::size_t from, Frame& frame,
                                  const CommandInput& in);

  std::optional<Stream> RunShell(const std::vector<Field>& words, std::size_t from,
                                 const std::vector<Field>& inputs, Frame& frame,
                                 bool more_arguments, const CommandInput& in);

  static void Unset(const std::vector<Field>& words, Frame& frame);

  // read [-r] names <<< text: the line split on blanks, the last name
  // taking the rest.
  void Read(const std::vector<Field>& words, const std::vector<Field>& inputs, Frame& frame);

  static std::vector<std::string> SplitRead(std::string_view line, std::size_t count);

  // set -- a b (or set a b): the positional parameters.
  static void SetPositionals(const std::vector<Field>& words, Frame& frame);

  static void Shift(const std::vector<Field>& words, Frame& frame);

  std::string Ifs(const Frame& frame) const;

  bool too_deep_ = false;
  int max_depth_;
  Budget budget_;
  ExpansionSink* sink_;
  // Where the first process substitution of a source command's words puts
  // what it writes; null otherwise.
  std::optional<Stream>* capture_ = nullptr;
};

}  // namespace ostrel::shell::expanding

#endif  // OSTREL_SHELL_EXPANDER_H_
