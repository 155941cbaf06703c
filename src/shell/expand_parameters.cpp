// SPDX-License-Identifier: Apache-2.0
// ${…}: the values of parameters and what their operators make of them.
#include "shell/characters.h"
#include "shell/expander.h"
#include "shell/parameter_ops.h"
#include "shell/quote.h"

namespace ostrel::shell::expanding {
namespace {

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

}  // namespace

Value Expander::Positional(std::size_t n, const Frame& frame) const {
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

bool Expander::PositionalsKnown(const Frame& frame) const {
  return !frame.in_function && frame.shell->positionals_known;
}

Value Expander::Lookup(std::string_view name, const Parameter* subscripted, Frame& frame) {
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

Value Expander::ParameterValue(const Parameter& p, Frame& frame) {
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

void Expander::Emit(const Value& v, bool quoted, FieldBuilder& out) {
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

void Expander::ExpandParameter(const Parameter& p, bool quoted, FieldBuilder& out, Frame& frame) {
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
void Expander::ExpandTransform(const Parameter& p, Value& v, bool quoted, FieldBuilder& out) {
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

void Expander::ExpandSubstring(const Parameter& p, Value& v, bool quoted, FieldBuilder& out,
                               Frame& frame) {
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
bool Expander::SliceList(Value& v, bool positional, std::int64_t offset,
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

}  // namespace ostrel::shell::expanding
