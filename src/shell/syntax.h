// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_SYNTAX_H_
#define OSTREL_SHELL_SYNTAX_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The syntax tree of a shell script as the lexer reads it: commands made of
// words, words made of parts. It knows nothing of values; the expander gives
// the parts their values.
namespace ostrel::shell {

struct WordPart;

// One shell word as written: its parts in order, adjacent ones joined when it
// is expanded.
struct Word {
  std::vector<WordPart> parts;
};

enum class PartKind : std::uint8_t {
  // Unquoted text, backslashes removed (an escaped byte is kQuoted). Brace
  // expansion, field splitting of nothing, and globbing apply to it.
  kLiteral,
  // Text that stands as it is: single quotes, $'…' decoded, a byte escaped by
  // a backslash, literal text inside double quotes or a here-document.
  kQuoted,
  // "…": `parts` holds what is inside; no field splitting or globbing there.
  kDoubleQuoted,
  // $name, $1, $@, ${…}: `parameter` says which and how.
  kParameter,
  // $(…), `…`, <(…) and >(…): `text` holds the inner script's source (for
  // backquotes with their backslashes already removed).
  kCommandSubstitution,
  // $((…)) and $[…]: `parts` holds the expression as a word (quotes and
  // expansions inside are resolved before it is evaluated).
  kArithmetic,
};

// How a ${…} expansion works on its parameter's value.
enum class ParameterOp : std::uint8_t {
  kNone,               // $v, ${v}
  kLength,             // ${#v}
  kDefault,            // ${v-w}, ${v:-w}
  kAssignDefault,      // ${v=w}, ${v:=w}
  kAlternative,        // ${v+w}, ${v:+w}
  kError,              // ${v?w}, ${v:?w}
  kRemoveShortPrefix,  // ${v#p}
  kRemoveLongPrefix,   // ${v##p}
  kRemoveShortSuffix,  // ${v%p}
  kRemoveLongSuffix,   // ${v%%p}
  kReplaceFirst,       // ${v/p/r}
  kReplaceAll,         // ${v//p/r}
  kReplacePrefix,      // ${v/#p/r}
  kReplaceSuffix,      // ${v/%p/r}
  kSubstring,          // ${v:offset}, ${v:offset:length}
  kUpperFirst,         // ${v^p}
  kUpperAll,           // ${v^^p}
  kLowerFirst,         // ${v,p}
  kLowerAll,           // ${v,,p}
  kToggleFirst,        // ${v~p}
  kToggleAll,          // ${v~~p}
  kTransform,          // ${v@Q} and the other @ operators: `operand` holds the letter
  kNames,              // ${!prefix*}, ${!prefix@}: names of variables
  kUnknown,            // anything else bash accepts or rejects: no value
};

struct Parameter {
  // The name: a variable name, digits for a positional parameter, or one of
  // the special parameters @ * # ? - $ ! 0.
  std::string name;
  // ${!name}: the value names the variable whose value is used.
  bool indirect = false;
  // ${name[subscript]}: the subscript as written (an arithmetic expression,
  // a key, or @ or *); `has_subscript` tells ${a[0]} from ${a}.
  bool has_subscript = false;
  Word subscript;
  ParameterOp op = ParameterOp::kNone;
  // For the default, alternative, error and substring operators, whether a
  // colon was written (${v:-w} against ${v-w}).
  bool colon = false;
  // The word after the operator: the default, the pattern, the offset.
  Word operand;
  // The replacement of ${v/p/r}, the length of ${v:o:l}.
  bool has_second = false;
  Word second;
};

// A Parameter held apart from its part, so that the many parts that are no
// parameter stay small; copied whole with the part. Reading an empty box
// gives an empty Parameter, writing through it makes one.
class ParameterBox {
 public:
  // Defined after WordPart, which a Parameter's words hold.
  ParameterBox();
  ParameterBox(const ParameterBox& other);
  ParameterBox& operator=(const ParameterBox& other);
  ParameterBox(ParameterBox&& other) noexcept;
  ParameterBox& operator=(ParameterBox&& other) noexcept;
  ~ParameterBox();

  Parameter& operator*();
  const Parameter& operator*() const;
  Parameter* operator->() { return &**this; }
  const Parameter* operator->() const { return &**this; }

 private:
  std::unique_ptr<Parameter> parameter_;
};

struct WordPart {
  PartKind kind = PartKind::kLiteral;
  // kLiteral, kQuoted: the bytes. kCommandSubstitution: the inner source.
  std::string text;
  // kDoubleQuoted: the parts inside. kArithmetic: the expression.
  std::vector<WordPart> parts;
  // kCommandSubstitution: <(…) or >(…), which expand to the name of a pipe
  // rather than to the output.
  bool process = false;
  // kParameter only.
  ParameterBox parameter;
};

inline ParameterBox::ParameterBox() = default;
inline ParameterBox::ParameterBox(const ParameterBox& other)
    : parameter_(other.parameter_ ? std::make_unique<Parameter>(*other.parameter_) : nullptr) {}
inline ParameterBox& ParameterBox::operator=(const ParameterBox& other) {
  if (this != &other) {
    parameter_ = other.parameter_ ? std::make_unique<Parameter>(*other.parameter_) : nullptr;
  }
  return *this;
}
inline ParameterBox::ParameterBox(ParameterBox&& other) noexcept = default;
inline ParameterBox& ParameterBox::operator=(ParameterBox&& other) noexcept = default;
inline ParameterBox::~ParameterBox() = default;
inline Parameter& ParameterBox::operator*() {
  if (!parameter_) parameter_ = std::make_unique<Parameter>();
  return *parameter_;
}
inline const Parameter& ParameterBox::operator*() const {
  static const Parameter kEmpty;
  return parameter_ ? *parameter_ : kEmpty;
}

// name=value, name+=value, name[i]=value, name=(a b c) before a command or
// as the arguments of export, local, declare, typeset and readonly.
struct Assignment {
  std::string name;
  bool has_subscript = false;
  Word subscript;
  bool append = false;  // +=
  bool is_array = false;
  Word value;                  // when not an array
  std::vector<Word> elements;  // name=(…): its words, [k]=v forms as written
};

enum class RedirectKind : std::uint8_t {
  kInput,         // <, <>, <&
  kOutput,        // >, >>, >|, &>, &>>, >&
  kHereString,    // <<<
  kHereDocument,  // << and <<-
};

struct Redirect {
  RedirectKind kind = RedirectKind::kInput;
  // The target word; for a here-document its body (literal when the
  // delimiter was quoted, else with the expansions that bash makes in it).
  Word word;
};

// How a command is joined to the next one.
enum class Joint : std::uint8_t {
  kSequence,  // ; & newline, or the end
  kPipe,      // | and |&
  kAnd,       // &&
  kOr,        // ||
};

// The head of a for loop over words: `variable` takes each word of the head
// command's words in turn, for the `body` commands that follow the head.
// `has_list` is false for "for name do …", which loops over "$@".
struct LoopHead {
  std::string variable;
  bool has_list = false;
  // Whether the loop's end was read (done, or the } of a { } body), so that
  // `body` counts all of it.
  bool closed = false;
  std::size_t body = 0;
};

// A simple command: its assignments, its words and its redirections. Words
// of compound commands (if, for, while, case, { }, ( ), function bodies) are
// read as the simple commands inside them; a for loop over words has a head
// command of its own.
struct Command {
  std::vector<Assignment> assignments;
  std::vector<Word> words;
  std::vector<Redirect> redirects;
  Joint joint = Joint::kSequence;
  // Inside a function body, where $1, $@ and the like are the function's
  // arguments and not known.
  bool in_function = false;
  // Set on the head of a for loop over words (for NAME [in WORDS]).
  std::optional<LoopHead> loop;
};

struct Script {
  std::vector<Command> commands;
  // False when the lexer's bounds (its nesting depth, its look-ahead
  // budget) stopped it before the end of the source, or made it read a
  // construct in a simpler way than bash would.
  bool read_whole = true;
};

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_SYNTAX_H_
