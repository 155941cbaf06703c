// SPDX-License-Identifier: Apache-2.0
#include "shell/expand.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "shell/arithmetic.h"
#include "shell/brace.h"
#include "shell/characters.h"
#include "shell/command_names.h"
#include "shell/field_builder.h"
#include "shell/lexer.h"
#include "shell/parameter_ops.h"
#include "shell/quote.h"
#include "shell/syntax.h"
#include "text/ascii.h"

namespace ostrel::shell {
namespace {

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

 private:
  std::size_t left_;
  bool exhausted_ = false;
};

bool IsName(std::string_view text) {
  if (text.empty() || ascii::IsDigit(text[0])) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return ascii::IsLetterOrDigit(c) || c == '_'; });
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), ascii::IsDigit);
}

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += separator;
    out += words[i];
  }
  return out;
}

// Brace expansion needs a "{" written unquoted; most words have none.
bool MayExpandBraces(const Word& word) {
  return std::any_of(word.parts.begin(), word.parts.end(), [](const WordPart& part) {
    return part.kind == PartKind::kLiteral && part.text.find('{') != std::string::npos;
  });
}

// Whether the operator reads its operand as a glob pattern.
bool TakesPattern(ParameterOp op) {
  switch (op) {
    case ParameterOp::kRemoveShortPrefix:
    case ParameterOp::kRemoveLongPrefix:
    case ParameterOp::kRemoveShortSuffix:
    case ParameterOp::kRemoveLongSuffix:
    case ParameterOp::kReplaceFirst:
    case ParameterOp::kReplaceAll:
    case ParameterOp::kReplacePrefix:
    case ParameterOp::kReplaceSuffix:
    case ParameterOp::kUpperFirst:
    case ParameterOp::kUpperAll:
    case ParameterOp::kLowerFirst:
    case ParameterOp::kLowerAll:
    case ParameterOp::kToggleFirst:
    case ParameterOp::kToggleAll:
      return true;
    default:
      return false;
  }
}

class Expander;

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
};

class Expander {
 public:
  Expander(int max_depth, std::size_t budget, ExpansionSink* sink)
      : max_depth_(max_depth), budget_(budget), sink_(sink) {}

  // Whether every script was read whole: none deeper than max_depth_, none
  // past the lexer's bounds, and the budget never ran out.
  bool Complete() const { return !too_deep_ && !budget_.Exhausted(); }

  void RunScript(std::string_view source, Frame& frame) {
    if (frame.depth > max_depth_) {
      if (!source.empty()) too_deep_ = true;
      return;
    }
    const Script script = Lex(source);
    if (!script.read_whole) too_deep_ = true;
    for (const Command& command : script.commands) RunCommand(command, frame);
  }

 private:
  // --- words -------------------------------------------------------------

  std::vector<Field> ExpandWords(const std::vector<Word>& words, Frame& frame) {
    FieldBuilder out(FieldMode::kFields, Ifs(frame));
    const auto expand = [&](const Word& word) {
      ExpandTilde(word.parts, out);
      ExpandParts(word.parts, false, out, frame, LeadingTilde(word.parts));
      out.EndWord();
    };
    for (const Word& word : words) {
      if (!MayExpandBraces(word)) {
        expand(word);
        continue;
      }
      for (const Word& braced : ExpandBraces(word)) expand(braced);
    }
    return out.Finish();
  }

  // A word's text without field splitting: an assignment's value, a
  // redirection's target, a here-document.
  Field ExpandString(const Word& word, Frame& frame, bool tilde) {
    FieldBuilder out(FieldMode::kString, Ifs(frame));
    const bool leading = tilde && LeadingTilde(word.parts);
    if (leading) ExpandTilde(word.parts, out);
    ExpandParts(word.parts, false, out, frame, leading);
    std::vector<Field> fields = out.Finish();
    return fields.empty() ? Field{{""}} : std::move(fields.front());
  }

  std::optional<std::string> ExpandText(const Word& word, Frame& frame) {
    Field field = ExpandString(word, frame, false);
    if (!field.Known()) return std::nullopt;
    return std::move(field.pieces.front());
  }

  std::optional<std::string> ExpandPattern(const Word& word, Frame& frame, bool quoted) {
    FieldBuilder out(FieldMode::kPattern, Ifs(frame));
    ExpandParts(word.parts, quoted, out, frame, false);
    std::vector<Field> fields = out.Finish();
    if (fields.empty()) return std::string();
    if (!fields.front().Known()) return std::nullopt;
    return std::move(fields.front().pieces.front());
  }

  // A "~" that starts a word unquoted names a home folder, which is not
  // known: the text up to the first "/" is cut out.
  static bool LeadingTilde(const std::vector<WordPart>& parts) {
    return !parts.empty() && parts[0].kind == PartKind::kLiteral && !parts[0].text.empty() &&
           parts[0].text[0] == '~';
  }
  static void ExpandTilde(const std::vector<WordPart>& parts, FieldBuilder& out) {
    if (LeadingTilde(parts)) out.Unknown();
  }

  // `split_literals`: unquoted text written in the script is split as an
  // expansion's would be, as in the operand of an unquoted ${v:-a b}.
  void ExpandParts(const std::vector<WordPart>& parts, bool quoted, FieldBuilder& out, Frame& frame,
                   bool skip_tilde, bool split_literals = false) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const WordPart& part = parts[i];
      if (i == 0 && skip_tilde) {
        const std::size_t slash = part.text.find('/');
        if (slash != std::string::npos)
          Append(out, std::string_view(part.text).substr(slash), quoted, false);
        continue;
      }
      ExpandPart(part, quoted, out, frame, split_literals);
    }
  }

  void Append(FieldBuilder& out, std::string_view text, bool quoted, bool expanded) {
    if (!budget_.Take(text.size())) {
      out.Unknown();
      return;
    }
    if (expanded) {
      out.Expanded(text, quoted);
    } else if (quoted) {
      out.Quoted(text);
    } else {
      out.Literal(text);
    }
  }

  void ExpandPart(const WordPart& part, bool quoted, FieldBuilder& out, Frame& frame,
                  bool split_literals) {
    switch (part.kind) {
      case PartKind::kLiteral:
        Append(out, part.text, quoted, split_literals);
        return;
      case PartKind::kQuoted:
        Append(out, part.text, true, false);
        return;
      case PartKind::kDoubleQuoted:
        if (part.parts.empty()) out.Present();
        ExpandParts(part.parts, true, out, frame, false);
        return;
      case PartKind::kParameter:
        ExpandParameter(*part.parameter, quoted, out, frame);
        return;
      case PartKind::kCommandSubstitution: {
        const std::optional<std::string> output = CommandOutput(part.text, frame);
        if (output) {
          Append(out, *output, quoted, true);
        } else {
          out.Unknown();
        }
        return;
      }
      case PartKind::kArithmetic: {
        const std::optional<std::int64_t> value = Arithmetic(part.parts, frame);
        if (value) {
          Append(out, std::to_string(*value), quoted, true);
        } else {
          out.Unknown();
        }
        return;
      }
    }
  }

  // --- parameters ----------------------------------------------------------

  Value Positional(std::size_t n, const Frame& frame) const {
    Value v;
    if (n == 0) {
      v.names_shell = true;
      return v;
    }
    if (!PositionalsKnown(frame)) return v;
    const std::vector<std::string>& args = frame.shell->positionals;
    if (n > args.size()) {
      v.state = State::kUnset;
    } else {
      v.state = State::kSet;
      v.scalar = args[n - 1];
    }
    return v;
  }

  bool PositionalsKnown(const Frame& frame) const {
    return !frame.in_function && frame.shell->positionals_known;
  }

  Value Lookup(std::string_view name, const Parameter* subscripted, Frame& frame) {
    Value v;
    if (name == "@" || name == "*") {
      if (!PositionalsKnown(frame)) return v;
      v.is_list = true;
      v.star = name == "*";
      v.list = frame.shell->positionals;
      for (std::size_t i = 0; i < v.list.size(); ++i) {
        v.indices.push_back(static_cast<std::int64_t>(i) + 1);
      }
      v.state = v.list.empty() ? State::kUnset : State::kSet;
      return v;
    }
    if (name == "#") {
      if (!PositionalsKnown(frame)) return v;
      v.state = State::kSet;
      v.scalar = std::to_string(frame.shell->positionals.size());
      return v;
    }
    if (IsDigits(name)) {
      std::size_t n = 0;
      for (const char c : name) {
        n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n > (std::size_t{1} << 20)) break;
      }
      return Positional(n, frame);
    }
    if (!IsName(name)) return v;
    const auto it = frame.shell->variables.find(std::string(name));
    if (it == frame.shell->variables.end()) {
      v.names_shell = name == "BASH";
      return v;
    }
    const Variable& var = it->second;
    if (var.state != State::kSet) {
      v.state = var.state;
      return v;
    }
    if (subscripted == nullptr || !subscripted->has_subscript) {
      v.state = State::kSet;
      if (!var.is_array) {
        v.scalar = var.value;
        return v;
      }
      const auto first = var.elements.find(0);
      if (first == var.elements.end()) {
        v.state = State::kUnset;
      } else {
        v.scalar = first->second;
      }
      return v;
    }
    const std::vector<WordPart>& sub = subscripted->subscript.parts;
    if (sub.size() == 1 && sub[0].kind == PartKind::kLiteral &&
        (sub[0].text == "@" || sub[0].text == "*")) {
      v.is_list = true;
      v.star = sub[0].text == "*";
      if (var.is_array) {
        for (const auto& [index, text] : var.elements) {
          v.list.push_back(text);
          v.indices.push_back(index);
        }
      } else {
        v.list.push_back(var.value);
        v.indices.push_back(0);
      }
      v.state = v.list.empty() ? State::kUnset : State::kSet;
      return v;
    }
    const std::optional<std::int64_t> index = Arithmetic(sub, frame);
    if (!index) return v;
    std::int64_t at = *index;
    if (!var.is_array) {
      v.state = at == 0 || at == -1 ? State::kSet : State::kUnset;
      v.scalar = var.value;
      return v;
    }
    if (at < 0 && !var.elements.empty()) at += var.elements.rbegin()->first + 1;
    const auto element = var.elements.find(at);
    if (element == var.elements.end()) {
      v.state = State::kUnset;
    } else {
      v.state = State::kSet;
      v.scalar = element->second;
    }
    return v;
  }

  Value ParameterValue(const Parameter& p, Frame& frame) {
    if (!p.indirect) return Lookup(p.name, &p, frame);
    // ${!name}: the value of name is the name of the parameter used.
    const Value named = Lookup(p.name, &p, frame);
    if (named.state == State::kUnknown) return named;
    if (named.is_list) {
      // ${!@} and ${!*} with no positional parameters name nothing.
      Value v;
      if (!named.list.empty()) return v;
      v.state = State::kSet;
      return v;
    }
    if (named.state == State::kUnset) {
      Value v;
      v.state = State::kUnset;
      return v;
    }
    if (!IsName(named.scalar) && !IsDigits(named.scalar)) return Value{};
    return Lookup(named.scalar, nullptr, frame);
  }

  void Emit(const Value& v, bool quoted, FieldBuilder& out) {
    if (v.names_shell) {
      out.ShellName();
      return;
    }
    if (v.state == State::kUnknown) {
      out.Unknown();
      return;
    }
    if (!v.is_list) {
      if (v.state == State::kSet) Append(out, v.scalar, quoted, true);
      if (quoted) out.Present();
      return;
    }
    if (v.star && quoted) {
      Append(out, Join(v.list, " "), true, true);
      out.Present();
      return;
    }
    for (std::size_t i = 0; i < v.list.size(); ++i) {
      if (i > 0) out.Break();
      Append(out, v.list[i], quoted, true);
      if (quoted) out.Present();
    }
  }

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

  void ExpandParameter(const Parameter& p, bool quoted, FieldBuilder& out, Frame& frame) {
    Value v = ParameterValue(p, frame);
    switch (p.op) {
      case ParameterOp::kNone:
        Emit(v, quoted, out);
        return;
      case ParameterOp::kLength: {
        if (v.state == State::kUnknown || v.names_shell) {
          out.Unknown();
          return;
        }
        const std::size_t length = v.is_list ? v.list.size() : CharacterLength(v.scalar);
        Append(out, std::to_string(v.state == State::kSet ? length : 0), quoted, true);
        return;
      }
      case ParameterOp::kDefault:
      case ParameterOp::kAssignDefault: {
        // A parameter that is not known is read with its default too: the
        // reading in which the environment does not set it.
        const bool use_default = v.state == State::kUnknown || v.names_shell ||
                                 v.state == State::kUnset || (p.colon && v.Null());
        if (!use_default) {
          Emit(v, quoted, out);
          return;
        }
        if (p.op == ParameterOp::kAssignDefault && IsName(p.name) && !p.indirect) {
          Field value = ExpandString(p.operand, frame, false);
          Variable& var = frame.shell->variables[p.name];
          var.is_array = false;
          var.state = value.Known() ? State::kSet : State::kUnknown;
          if (value.Known()) var.value = value.pieces.front();
        }
        ExpandParts(p.operand.parts, quoted, out, frame, false, true);
        return;
      }
      case ParameterOp::kAlternative:
        if (v.state == State::kUnknown || v.names_shell) {
          out.Unknown();
        } else if (!(v.state == State::kUnset || (p.colon && v.Null()))) {
          ExpandParts(p.operand.parts, quoted, out, frame, false, true);
        } else if (quoted) {
          out.Present();
        }
        return;
      case ParameterOp::kError:
        if (v.state == State::kSet && !(p.colon && v.Null())) {
          Emit(v, quoted, out);
        } else {
          out.Unknown();
        }
        return;
      case ParameterOp::kSubstring:
        ExpandSubstring(p, v, quoted, out, frame);
        return;
      default:
        break;
    }
    if (p.op == ParameterOp::kTransform) {
      ExpandTransform(p, v, quoted, out);
      return;
    }
    if (!TakesPattern(p.op) || v.state == State::kUnknown || v.names_shell) {
      out.Unknown();
      return;
    }
    // The pattern's own quotes count, not double quotes around the whole.
    const std::optional<std::string> pattern = ExpandPattern(p.operand, frame, false);
    if (!pattern) {
      out.Unknown();
      return;
    }
    bool known = true;
    if (v.state == State::kSet) {
      switch (p.op) {
        case ParameterOp::kReplaceFirst:
        case ParameterOp::kReplaceAll:
        case ParameterOp::kReplacePrefix:
        case ParameterOp::kReplaceSuffix: {
          std::optional<std::string> replacement = std::string();
          if (p.has_second) replacement = ExpandPattern(p.second, frame, false);
          known = replacement && Map(v, [&](const std::string& s) {
                    return ReplaceCharacters(s, *pattern, *replacement, p.op);
                  });
          break;
        }
        case ParameterOp::kRemoveShortPrefix:
        case ParameterOp::kRemoveLongPrefix:
        case ParameterOp::kRemoveShortSuffix:
        case ParameterOp::kRemoveLongSuffix:
          known = Map(v, [&](const std::string& s) { return RemoveCharacters(s, *pattern, p.op); });
          break;
        default:
          known =
              Map(v, [&](const std::string& s) { return ChangeCharacterCase(s, *pattern, p.op); });
          break;
      }
    }
    if (!known) {
      out.Unknown();
      return;
    }
    Emit(v, quoted, out);
  }

  // ${v@U}, ${v@L}, ${v@u} and ${v@Q}; the other transforms are not known.
  void ExpandTransform(const Parameter& p, Value& v, bool quoted, FieldBuilder& out) {
    const std::vector<WordPart>& letter = p.operand.parts;
    const char op = letter.size() == 1 && letter[0].text.size() == 1 ? letter[0].text[0] : '\0';
    const auto transform = [op](const std::string& s) -> std::optional<std::string> {
      switch (op) {
        case 'U':
          return ChangeCharacterCase(s, "", ParameterOp::kUpperAll);
        case 'L':
          return ChangeCharacterCase(s, "", ParameterOp::kLowerAll);
        case 'u':
          return ChangeCharacterCase(s, "", ParameterOp::kUpperFirst);
        case 'Q':
          return SingleQuote(s);
        default:
          return std::nullopt;
      }
    };
    if (v.state == State::kUnknown || v.names_shell ||
        (v.state == State::kSet && !Map(v, transform))) {
      out.Unknown();
      return;
    }
    Emit(v, quoted, out);
  }

  void ExpandSubstring(const Parameter& p, Value& v, bool quoted, FieldBuilder& out, Frame& frame) {
    if (v.state == State::kUnknown || v.names_shell) {
      out.Unknown();
      return;
    }
    const std::optional<std::int64_t> offset = ArithmeticWord(p.operand, frame);
    std::optional<std::int64_t> length;
    if (p.has_second) {
      length = ArithmeticWord(p.second, frame);
      if (!length) {
        out.Unknown();
        return;
      }
    }
    if (!offset) {
      out.Unknown();
      return;
    }
    if (v.is_list) {
      if (!SliceList(v, p.name == "@" || p.name == "*", *offset, length)) {
        out.Unknown();
        return;
      }
      Emit(v, quoted, out);
      return;
    }
    if (v.state == State::kSet) {
      std::optional<std::string> cut = CharacterSubstring(v.scalar, *offset, length);
      if (!cut) {
        out.Unknown();
        return;
      }
      v.scalar = std::move(*cut);
    }
    Emit(v, quoted, out);
  }

  // ${a[@]:offset:length}: the words whose index is at or after the offset
  // (counted back from the end when negative), at most `length` of them.
  // A slice of $@ from 0 starts with $0, which is not known.
  static bool SliceList(Value& v, bool positional, std::int64_t offset,
                        std::optional<std::int64_t> length) {
    if (length && *length < 0) return false;
    if (offset < 0) {
      const std::int64_t end = v.indices.empty() ? 0 : v.indices.back() + 1;
      offset = positional ? offset + static_cast<std::int64_t>(v.list.size()) + 1 : offset + end;
      if (offset < 0) offset = positional ? 0 : -1;
    }
    if (positional && offset == 0) return false;
    std::vector<std::string> sliced;
    for (std::size_t i = 0; i < v.list.size(); ++i) {
      if (offset < 0 || v.indices[i] < offset) continue;
      if (length && static_cast<std::int64_t>(sliced.size()) >= *length) break;
      sliced.push_back(std::move(v.list[i]));
    }
    v.list = std::move(sliced);
    v.indices.clear();
    if (v.list.empty()) v.state = State::kUnset;
    return true;
  }

  // --- arithmetic and command output -------------------------------------

  std::optional<std::int64_t> Arithmetic(const std::vector<WordPart>& parts, Frame& frame) {
    FieldBuilder out(FieldMode::kString, Ifs(frame));
    ExpandParts(parts, true, out, frame, false);
    std::vector<Field> fields = out.Finish();
    std::string text;
    if (!fields.empty()) {
      if (!fields.front().Known()) return std::nullopt;
      text = std::move(fields.front().pieces.front());
    }
    ShellArithmetic variables(*frame.shell);
    return EvaluateArithmetic(text, variables);
  }

  std::optional<std::int64_t> ArithmeticWord(const Word& word, Frame& frame) {
    return Arithmetic(word.parts, frame);
  }

  // The output of $(…): read as a script one level down in a copy of the
  // shell (a subshell), and known when it is one echo or printf of known
  // words.
  std::optional<std::string> CommandOutput(const std::string& source, Frame& frame) {
    if (source.empty()) return std::nullopt;
    if (frame.depth + 1 > max_depth_) {
      too_deep_ = true;
      return std::nullopt;
    }
    Shell copy = *frame.shell;
    std::vector<ExpandedCommand> commands;
    Frame inner{&copy, frame.depth + 1, frame.in_function, &commands};
    RunScript(source, inner);
    if (commands.size() != 1) return std::nullopt;
    std::optional<std::string> output = LiteralOutput(commands.front().words);
    if (!output) return std::nullopt;
    while (!output->empty() && output->back() == '\n') output->pop_back();
    return output;
  }

  // --- commands ------------------------------------------------------------

  void RunCommand(const Command& command, Frame& outer) {
    Frame frame = outer;
    frame.in_function = outer.in_function || command.in_function;
    ExpandedCommand expanded;
    expanded.words = ExpandWords(command.words, frame);

    const std::optional<std::string> name =
        expanded.words.empty() || !expanded.words[0].Known()
            ? std::nullopt
            : std::optional<std::string>(expanded.words[0].pieces.front());
    const bool declaration = name && IsDeclaration(*name);
    const bool persist = expanded.words.empty() || declaration;
    const bool exported = expanded.words.empty() ? false
                          : declaration          ? (*name == "export" || HasOption(expanded, 'x'))
                                                 : true;
    const bool opaque = declaration && DeclaresAttributes(expanded);
    const ParameterOp case_change = !declaration               ? ParameterOp::kNone
                                    : HasOption(expanded, 'l') ? ParameterOp::kLowerAll
                                    : HasOption(expanded, 'u') ? ParameterOp::kUpperAll
                                                               : ParameterOp::kNone;

    // Assignments before a command name last for that command only; they
    // reach the scripts it runs, being in its environment.
    std::vector<std::pair<std::string, std::optional<Variable>>> saved;
    for (const Assignment& assignment : command.assignments) {
      if (!persist) {
        const auto it = frame.shell->variables.find(assignment.name);
        saved.emplace_back(assignment.name, it == frame.shell->variables.end()
                                                ? std::nullopt
                                                : std::optional<Variable>(it->second));
      }
      Assign(assignment, frame, exported, opaque);
      if (case_change != ParameterOp::kNone) ChangeValueCase(assignment.name, case_change, frame);
    }
    if (declaration && *name == "export") MarkExported(expanded, frame);

    std::vector<Field> inputs;
    for (const Redirect& redirect : command.redirects) {
      Field value =
          ExpandString(redirect.word, frame, redirect.kind != RedirectKind::kHereDocument);
      if (sink_ != nullptr) sink_->OnValue(value, frame.depth);
      if (redirect.kind == RedirectKind::kHereDocument ||
          redirect.kind == RedirectKind::kHereString) {
        if (redirect.kind == RedirectKind::kHereString && value.Known()) {
          value.pieces.front() += '\n';
        }
        inputs.push_back(std::move(value));
      }
    }

    if (sink_ != nullptr) sink_->OnCommand(expanded, frame.depth);
    if (frame.collected != nullptr) frame.collected->push_back(expanded);
    Run(expanded.words, 0, inputs, frame);

    for (auto& [saved_name, variable] : saved) {
      if (variable) {
        frame.shell->variables[saved_name] = std::move(*variable);
      } else {
        frame.shell->variables.erase(saved_name);
      }
    }
  }

  void Assign(const Assignment& assignment, Frame& frame, bool exported, bool opaque) {
    Variable& var = frame.shell->variables[assignment.name];
    var.exported = var.exported || exported;
    if (opaque) {
      var.state = State::kUnknown;
      return;
    }
    if (assignment.is_array) {
      AssignArray(assignment, var, frame);
      return;
    }
    Field value = ExpandString(assignment.value, frame, true);
    if (sink_ != nullptr) sink_->OnValue(value, frame.depth);
    if (assignment.has_subscript) {
      const std::optional<std::int64_t> index = Arithmetic(assignment.subscript.parts, frame);
      if (!index || !value.Known() || var.state == State::kUnknown) {
        var.state = State::kUnknown;
        return;
      }
      if (!var.is_array && var.state == State::kSet) var.elements[0] = var.value;
      if (var.state == State::kUnset) var.elements.clear();
      var.is_array = true;
      var.state = State::kSet;
      std::string& element = var.elements[*index];
      element = assignment.append ? element + value.pieces.front() : value.pieces.front();
      return;
    }
    if (!value.Known() || (assignment.append && var.state == State::kUnknown)) {
      var.state = State::kUnknown;
      return;
    }
    if (var.is_array) {
      std::string& element = var.elements[0];
      element = assignment.append ? element + value.pieces.front() : value.pieces.front();
      var.state = State::kSet;
      return;
    }
    var.value = assignment.append && var.state == State::kSet ? var.value + value.pieces.front()
                                                              : value.pieces.front();
    var.state = State::kSet;
  }

  void AssignArray(const Assignment& assignment, Variable& var, Frame& frame) {
    const bool keep = assignment.append && var.state == State::kSet;
    if (assignment.append && var.state == State::kUnknown) return;
    std::map<std::int64_t, std::string> elements;
    if (keep) {
      if (var.is_array) {
        elements = var.elements;
      } else {
        elements[0] = var.value;
      }
    }
    std::int64_t next = elements.empty() ? 0 : elements.rbegin()->first + 1;
    for (const Field& field : ExpandWords(assignment.elements, frame)) {
      if (sink_ != nullptr) sink_->OnValue(field, frame.depth);
      if (!field.Known()) {
        var.state = State::kUnknown;
        return;
      }
      const std::string& text = field.pieces.front();
      const std::size_t close = text.find("]=");
      if (!text.empty() && text[0] == '[' && close != std::string::npos) {
        // [k]=v as written: the key is an arithmetic expression.
        ShellArithmetic variables(*frame.shell);
        const std::optional<std::int64_t> key =
            EvaluateArithmetic(std::string_view(text).substr(1, close - 1), variables);
        if (!key) {
          var.state = State::kUnknown;
          return;
        }
        next = *key;
        elements[next++] = text.substr(close + 2);
        continue;
      }
      elements[next++] = text;
    }
    var.is_array = true;
    var.state = State::kSet;
    var.elements = std::move(elements);
  }

  // declare -l and -u: the value assigned is lowered or raised.
  static void ChangeValueCase(const std::string& name, ParameterOp op, Frame& frame) {
    Variable& var = frame.shell->variables[name];
    if (var.state != State::kSet) return;
    const auto change = [&](std::string& text) {
      const std::optional<std::string> changed = ChangeCharacterCase(text, "", op);
      if (!changed) return false;
      text = *changed;
      return true;
    };
    bool known = var.is_array ? true : change(var.value);
    for (auto& [index, text] : var.elements) known = known && change(text);
    if (!known) var.state = State::kUnknown;
  }

  static bool HasOption(const ExpandedCommand& command, char option) {
    for (std::size_t i = 1; i < command.words.size(); ++i) {
      const Field& word = command.words[i];
      if (!word.Known()) continue;
      const std::string& text = word.pieces.front();
      if (text.size() > 1 && text[0] == '-' && text.find(option) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  // declare -A, -i, -n and the like change what an assigned value becomes;
  // such values are not known (-l and -u are followed: see CaseAttribute).
  static bool DeclaresAttributes(const ExpandedCommand& command) {
    constexpr std::string_view kAttributes = "AinI";
    for (const char option : kAttributes) {
      if (HasOption(command, option)) return true;
    }
    return false;
  }

  static void MarkExported(const ExpandedCommand& command, Frame& frame) {
    for (std::size_t i = 1; i < command.words.size(); ++i) {
      const Field& word = command.words[i];
      if (!word.Known() || !IsName(word.pieces.front())) continue;
      frame.shell->variables[word.pieces.front()].exported = true;
    }
  }

  // What a command does that the reading follows: scripts it runs, values
  // it sets. `at` is where the command's name stands among the words (after
  // wrappers such as env, exec or xargs).
  void Run(const std::vector<Field>& words, std::size_t at, const std::vector<Field>& inputs,
           Frame& frame, bool more_arguments = false) {
    if (at >= words.size()) return;
    const Field& name_word = words[at];
    const bool is_shell =
        name_word.names_shell || (name_word.Known() && IsShellName(name_word.pieces.front()));
    if (is_shell) {
      RunShell(words, at + 1, inputs, frame, more_arguments);
      return;
    }
    if (!name_word.Known()) return;
    const std::string& name = name_word.pieces.front();
    if (name == "eval") {
      RunEval(words, at + 1, frame);
      return;
    }
    if (const std::optional<std::size_t> wrapped = WrappedCommand(words, at)) {
      // xargs adds words of its input to the command it runs.
      Run(words, *wrapped, inputs, frame, more_arguments || name == "xargs");
      return;
    }
    if (at != 0) return;
    if (name == "unset") {
      Unset(words, frame);
    } else if (name == "read") {
      Read(words, inputs, frame);
    } else if (name == "set") {
      SetPositionals(words, frame);
    } else if (name == "shift") {
      Shift(words, frame);
    }
  }

  void RunEval(const std::vector<Field>& words, std::size_t from, Frame& frame) {
    std::vector<std::string> texts;
    bool known = true;
    for (std::size_t i = from; i < words.size(); ++i) {
      if (!words[i].Known()) known = false;
      for (const std::string& piece : words[i].pieces) texts.push_back(piece);
    }
    Frame inner = frame;
    inner.depth = frame.depth + 1;
    inner.collected = nullptr;
    if (known) {
      RunScript(Join(texts, " "), inner);
      return;
    }
    // The known stretches of a cut script, each read as a script.
    for (const std::string& text : texts) RunScript(text, inner);
  }

  void RunShell(const std::vector<Field>& words, std::size_t from, const std::vector<Field>& inputs,
                Frame& frame, bool more_arguments) {
    bool command_mode = false;
    std::size_t i = from;
    for (; i < words.size(); ++i) {
      if (!words[i].Known()) return;
      const std::string& word = words[i].pieces.front();
      if (word == "--" || word == "-") {
        ++i;
        break;
      }
      if (word.size() < 2 || (word[0] != '-' && word[0] != '+')) break;
      if (word[1] == '-') {
        if (ShellLongOptionTakesArgument(word)) ++i;
        continue;
      }
      if (word.find('c') != std::string::npos) command_mode = true;
      if (word.find_first_of("oO") != std::string::npos) ++i;
    }
    Shell child;
    for (const auto& [name, variable] : frame.shell->variables) {
      if (variable.exported) child.variables.emplace(name, variable);
    }
    Frame inner{&child, frame.depth + 1, false, nullptr};
    if (command_mode) {
      if (i >= words.size()) return;
      // The words after the script are $0, $1, …
      child.positionals_known = !more_arguments;
      for (std::size_t arg = i + 2; arg < words.size(); ++arg) {
        if (!words[arg].Known()) {
          child.positionals_known = false;
          break;
        }
        child.positionals.push_back(words[arg].pieces.front());
      }
      for (const std::string& piece : words[i].pieces) RunScript(piece, inner);
      return;
    }
    if (i < words.size()) return;  // a script file: not read
    for (const Field& input : inputs) {
      for (const std::string& piece : input.pieces) RunScript(piece, inner);
    }
  }

  static void Unset(const std::vector<Field>& words, Frame& frame) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (!words[i].Known()) continue;
      const std::string& word = words[i].pieces.front();
      if (word == "-f") return;
      if (!IsName(word)) continue;
      Variable& var = frame.shell->variables[word];
      var = Variable{};
      var.state = State::kUnset;
    }
  }

  // read [-r] names <<< text: the line split on blanks, the last name
  // taking the rest.
  void Read(const std::vector<Field>& words, const std::vector<Field>& inputs, Frame& frame) {
    bool raw = false;
    std::vector<std::string> names;
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (!words[i].Known()) return;
      const std::string& word = words[i].pieces.front();
      if (word == "-r") {
        raw = true;
      } else if (IsName(word)) {
        names.push_back(word);
      } else {
        return;
      }
    }
    if (names.empty()) names.push_back("REPLY");
    // Without -r, read takes backslashes as escapes, which are not followed.
    const bool known = inputs.size() == 1 && inputs[0].Known() &&
                       (raw || inputs[0].pieces.front().find('\\') == std::string::npos);
    std::string line = known ? inputs[0].pieces.front() : std::string();
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
    std::vector<std::string> values = SplitRead(line, names.size());
    for (std::size_t n = 0; n < names.size(); ++n) {
      Variable& var = frame.shell->variables[names[n]];
      var.is_array = false;
      var.state = known ? State::kSet : State::kUnknown;
      var.value = n < values.size() ? values[n] : std::string();
    }
  }

  static std::vector<std::string> SplitRead(std::string_view line, std::size_t count) {
    std::vector<std::string> values;
    std::size_t pos = line.find_first_not_of(kDefaultIfs);
    while (pos != std::string_view::npos && values.size() + 1 < count) {
      const std::size_t end = line.find_first_of(kDefaultIfs, pos);
      values.emplace_back(line.substr(pos, end - pos));
      pos = end == std::string_view::npos ? end : line.find_first_not_of(kDefaultIfs, end);
    }
    if (pos != std::string_view::npos) {
      std::string_view rest = line.substr(pos);
      while (!rest.empty() && kDefaultIfs.find(rest.back()) != std::string_view::npos) {
        rest.remove_suffix(1);
      }
      values.emplace_back(rest);
    }
    return values;
  }

  // set -- a b (or set a b): the positional parameters.
  static void SetPositionals(const std::vector<Field>& words, Frame& frame) {
    if (words.size() < 2 || !words[1].Known()) return;
    std::size_t from = 1;
    const std::string& first = words[1].pieces.front();
    if (first == "--") {
      from = 2;
    } else if (!first.empty() && (first[0] == '-' || first[0] == '+')) {
      return;
    }
    frame.shell->positionals.clear();
    frame.shell->positionals_known = true;
    for (std::size_t i = from; i < words.size(); ++i) {
      if (!words[i].Known()) {
        frame.shell->positionals_known = false;
        return;
      }
      frame.shell->positionals.push_back(words[i].pieces.front());
    }
  }

  static void Shift(const std::vector<Field>& words, Frame& frame) {
    std::size_t n = 1;
    if (words.size() > 1) {
      if (!words[1].Known() || !IsDigits(words[1].pieces.front()) ||
          words[1].pieces.front().size() > 6) {
        frame.shell->positionals_known = false;
        return;
      }
      n = std::stoul(words[1].pieces.front());
    }
    std::vector<std::string>& args = frame.shell->positionals;
    if (n <= args.size()) args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n));
  }

  std::string Ifs(const Frame& frame) const {
    const auto it = frame.shell->variables.find("IFS");
    if (it == frame.shell->variables.end() || it->second.state != State::kSet) {
      return std::string(kDefaultIfs);
    }
    return it->second.value;
  }

  bool too_deep_ = false;
  int max_depth_;
  Budget budget_;
  ExpansionSink* sink_;
};

}  // namespace

bool ExpandScriptInto(std::string_view source, int max_depth, std::size_t byte_budget,
                      ExpansionSink& sink) {
  Expander expander(max_depth, byte_budget, &sink);
  Shell shell;
  Frame frame{&shell, 0, false, nullptr};
  expander.RunScript(source, frame);
  return expander.Complete();
}

std::vector<ExpandedCommand> ExpandScript(std::string_view source) {
  Expander expander(kMaxScriptDepth, ExpansionBudget(source.size()), nullptr);
  Shell shell;
  std::vector<ExpandedCommand> commands;
  Frame frame{&shell, 0, false, &commands};
  expander.RunScript(source, frame);
  return commands;
}

}  // namespace ostrel::shell
