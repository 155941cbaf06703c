// SPDX-License-Identifier: Apache-2.0
// The expansions of a word that nest: ${…} with its operators, $(…) and
// the arithmetic of $((…)) and $[…], as bash 5.2 reads them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "shell/lexer_state.h"
#include "shell/syntax.h"

namespace ostrel::shell::lexing {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

// The letters of ${v@X} that bash 5.2 knows.
bool IsTransformLetter(int c) {
  return c >= 0 && std::string_view("UuLQEPAKak").find(static_cast<char>(c)) != kNpos;
}

}  // namespace

WordPart Lexer::Brace(bool in_double_quotes) {
  DepthGuard guard(*this);
  if (!guard.ok()) return EmptySubstitution();
  WordPart part;
  part.kind = PartKind::kParameter;
  SkipContinuations();
  BraceBody(*part.parameter, in_double_quotes);
  if (Peek() == '}') ++pos_;
  return part;
}

bool Lexer::ReadName(std::string& name) {
  const int c = Peek();
  std::size_t end = pos_;
  if (IsNameStart(c)) {
    while (end < src_.size() && IsNameChar(static_cast<unsigned char>(src_[end]))) ++end;
  } else if (IsDigit(c)) {
    while (end < src_.size() && IsDigit(static_cast<unsigned char>(src_[end]))) ++end;
  } else if (IsSpecialParameter(c)) {
    end = pos_ + 1;
  } else {
    return false;
  }
  name.assign(src_.substr(pos_, end - pos_));
  pos_ = end;
  return true;
}

void Lexer::ReadSubscript(Parameter& p) {
  ++pos_;  // [
  p.has_subscript = true;
  ReadParts(Context::kSubscript, p.subscript.parts);
  if (Peek() == ']') ++pos_;
}

void Lexer::SkipOperand(bool in_double_quotes) {
  if (in_double_quotes) {
    OperandSource();
    return;
  }
  std::vector<WordPart> ignored;
  ReadParts(Context::kOperand, ignored);
}

void Lexer::BraceBody(Parameter& p, bool in_double_quotes) {
  const int first = Peek();
  if (first == '#' && Peek(1) != '}') {
    // ${#name} is a length when a parameter and "}" follow the "#";
    // otherwise "#" is the parameter ($#) and an operator follows.
    const std::size_t save = pos_;
    ++pos_;
    if (ReadName(p.name)) {
      if (Peek() == '[' && IsNameStart(static_cast<unsigned char>(p.name[0]))) {
        ReadSubscript(p);
        p.op = ParameterOp::kLength;
        if (Peek() != '}') {
          p.op = ParameterOp::kUnknown;
          SkipOperand(in_double_quotes);
        }
        return;
      }
      if (Peek() == '}') {
        p.op = ParameterOp::kLength;
        return;
      }
    }
    pos_ = save;
    p.name.clear();
  }
  if (first == '!' && Peek(1) != '}') {
    ++pos_;
    if (IsNameStart(Peek())) {
      ReadName(p.name);
      const int after = Peek();
      if ((after == '*' || after == '@') && Peek(1) == '}') {
        p.op = ParameterOp::kNames;
        p.operand.parts.push_back(
            TextPart(PartKind::kLiteral, std::string(1, static_cast<char>(after))));
        ++pos_;
        return;
      }
      p.indirect = true;
    } else if (ReadName(p.name)) {
      p.indirect = true;
    } else {
      p.name.assign(1, '!');  // GCC 12 at -O3 warns falsely (-Wrestrict) on = "!"
    }
  } else if (!ReadName(p.name)) {
    p.op = ParameterOp::kUnknown;
    SkipOperand(in_double_quotes);
    return;
  }
  if (Peek() == '[' && IsNameStart(static_cast<unsigned char>(p.name[0]))) ReadSubscript(p);
  ReadOperator(p, in_double_quotes);
}

void Lexer::ReadOperator(Parameter& p, bool in_double_quotes) {
  SkipContinuations();
  // The operands of ${v-w} and its kin are read as values (inside double
  // quotes in two steps), pattern operands as words.
  auto value = [&] {
    if (in_double_quotes) {
      ReadQuotedOperand(p.operand);
    } else {
      ReadParts(Context::kOperand, p.operand.parts);
    }
  };
  const int c = Peek();
  const int next = Peek(1);
  auto take = [&](ParameterOp op, std::size_t length) {
    p.op = op;
    pos_ += length;
  };
  switch (c) {
    case kEnd:
    case '}':
      return;
    case ':':
      switch (next) {
        case '-':
          take(ParameterOp::kDefault, 2);
          break;
        case '=':
          take(ParameterOp::kAssignDefault, 2);
          break;
        case '+':
          take(ParameterOp::kAlternative, 2);
          break;
        case '?':
          take(ParameterOp::kError, 2);
          break;
        default:
          take(ParameterOp::kSubstring, 1);
          p.colon = true;
          ReadParts(Context::kOperand, p.operand.parts, ':');
          if (Peek() == ':') {
            ++pos_;
            p.has_second = true;
            ReadParts(Context::kOperand, p.second.parts);
          }
          return;
      }
      p.colon = true;
      value();
      return;
    case '-':
    case '=':
    case '+':
    case '?':
      take(c == '-'   ? ParameterOp::kDefault
           : c == '=' ? ParameterOp::kAssignDefault
           : c == '+' ? ParameterOp::kAlternative
                      : ParameterOp::kError,
           1);
      value();
      return;
    case '#':
      take(next == '#' ? ParameterOp::kRemoveLongPrefix : ParameterOp::kRemoveShortPrefix,
           next == '#' ? 2 : 1);
      ReadParts(Context::kOperand, p.operand.parts);
      return;
    case '%':
      take(next == '%' ? ParameterOp::kRemoveLongSuffix : ParameterOp::kRemoveShortSuffix,
           next == '%' ? 2 : 1);
      ReadParts(Context::kOperand, p.operand.parts);
      return;
    case '/':
      if (next == '/') {
        take(ParameterOp::kReplaceAll, 2);
      } else if (next == '#') {
        take(ParameterOp::kReplacePrefix, 2);
      } else if (next == '%') {
        take(ParameterOp::kReplaceSuffix, 2);
      } else {
        take(ParameterOp::kReplaceFirst, 1);
      }
      ReadParts(Context::kOperand, p.operand.parts, '/');
      if (Peek() == '/') {
        ++pos_;
        p.has_second = true;
        ReadParts(Context::kOperand, p.second.parts);
      }
      return;
    case '^':
      take(next == '^' ? ParameterOp::kUpperAll : ParameterOp::kUpperFirst, next == '^' ? 2 : 1);
      ReadParts(Context::kOperand, p.operand.parts);
      return;
    case ',':
      take(next == ',' ? ParameterOp::kLowerAll : ParameterOp::kLowerFirst, next == ',' ? 2 : 1);
      ReadParts(Context::kOperand, p.operand.parts);
      return;
    case '~':
      take(next == '~' ? ParameterOp::kToggleAll : ParameterOp::kToggleFirst, next == '~' ? 2 : 1);
      ReadParts(Context::kOperand, p.operand.parts);
      return;
    case '@':
      if (IsTransformLetter(next) && Peek(2) == '}') {
        p.op = ParameterOp::kTransform;
        p.operand.parts.push_back(
            TextPart(PartKind::kLiteral, std::string(1, static_cast<char>(next))));
        pos_ += 2;
        return;
      }
      break;
    default:
      break;
  }
  p.op = ParameterOp::kUnknown;
  SkipOperand(in_double_quotes);
}

// The operand of ${v-w}, ${v=w}, ${v+w} or ${v?w} inside double quotes (or
// a here-document), read in bash 5.2's three steps: its parser finds the
// end of the operand, rewriting $'…' to its decoded text; the expansion
// then drops the double quotes inside it (StripOperand) and expands what
// is left as a double-quoted string, in which a single quote is a byte.
// So "${u:-'$v'}" is a quote, the value of v and a quote.
void Lexer::ReadQuotedOperand(Word& operand) {
  const bool keep = Keep();
  const std::string source = OperandSource();
  if (!keep) return;
  const std::string text = StripOperand(source);
  Lexer inner(text, depth_, shared_, discard_);
  inner.ReadParts(Context::kOperandText, operand.parts);
}

// Reads the operand up to its "}" as bash's parser does: '…' and $'…'
// outside the double quotes in it hide what they hold, a "}" too. Returns
// its text with $'…' decoded and $"…" made "…".
std::string Lexer::OperandSource() {
  std::string out;
  bool in_quotes = false;
  ++discard_;
  while (!AtEnd()) {
    const char c = src_[pos_];
    const int next = Peek(1);
    if (c == '}' && !in_quotes) break;
    const std::size_t start = pos_;
    if (c == '\\') {
      pos_ = std::min(pos_ + 2, src_.size());
    } else if (c == '"') {
      in_quotes = !in_quotes;
      ++pos_;
    } else if (c == '\'' && !in_quotes) {
      const std::size_t end = src_.find('\'', pos_ + 1);
      pos_ = end == kNpos ? src_.size() : end + 1;
    } else if (c == '$' && next == '\'' && !in_quotes) {
      pos_ += 2;
      out += AnsiC().text;
      continue;
    } else if (c == '$' && next == '"' && !in_quotes) {
      ++pos_;
      continue;
    } else if (c == '$' && (next == '{' || next == '(' || next == '[')) {
      std::vector<WordPart> ignored;
      Dollar(Context::kOperandText, ignored);
    } else if (c == '`') {
      ++pos_;
      Backquoted(false);
    } else {
      ++pos_;
    }
    out.append(src_.substr(start, pos_ - start));
  }
  --discard_;
  return out;
}

// The operand's text with its double quotes taken out, as bash's
// string_extract_double_quoted does: outside them a backslash stays with
// the byte after it; inside them it stays only before $ ` " \\ and a
// newline. $(…), ${…} and `…` are kept whole.
std::string Lexer::StripOperand(std::string_view text) {
  std::string out;
  bool in_quotes = false;
  Lexer scan(text, depth_, shared_, discard_ + 1);
  while (!scan.AtEnd()) {
    const char c = text[scan.pos_];
    const int next = scan.Peek(1);
    const std::size_t start = scan.pos_;
    if (c == '\\') {
      if (next == kEnd) {
        out += c;
        break;
      }
      if (!in_quotes || std::string_view("$`\"\\\n").find(static_cast<char>(next)) != kNpos) {
        out += c;
      }
      out += static_cast<char>(next);
      scan.pos_ += 2;
      continue;
    }
    if (c == '"') {
      in_quotes = !in_quotes;
      ++scan.pos_;
      continue;
    }
    if (c == '$' && (next == '{' || next == '(')) {
      std::vector<WordPart> ignored;
      scan.Dollar(Context::kOperandText, ignored);
    } else if (c == '`') {
      ++scan.pos_;
      scan.Backquoted(false);
    } else {
      ++scan.pos_;
    }
    out.append(text.substr(start, scan.pos_ - start));
  }
  return out;
}

// After "$(", "<(" or ">(": the inside is read as a script (and thrown
// away) to find the ")" that closes it; its text is kept as written.
WordPart Lexer::Substitution() {
  DepthGuard guard(*this);
  if (!guard.ok()) return EmptySubstitution();
  WordPart part = EmptySubstitution();
  const bool keep = Keep();
  const std::size_t start = pos_;
  ++discard_;
  std::vector<Command> ignored;
  ParseScript(true, ignored);
  --discard_;
  if (keep) part.text.assign(src_.substr(start, std::min(pos_, src_.size()) - start));
  if (Peek() == ')') ++pos_;
  return part;
}

// At "((" after "$": arithmetic when the parentheses close with "))",
// else a command substitution whose script starts with a subshell.
WordPart Lexer::ArithmeticOrSubstitution() {
  const std::size_t from = pos_ + 2;
  const std::size_t close = ScanArithmetic(from);
  if (close == kNpos) {
    ++pos_;
    return Substitution();
  }
  WordPart part = ArithmeticSpan(from, close);
  pos_ = close + 2;
  return part;
}

WordPart Lexer::BracketArithmetic() {
  const std::size_t from = pos_;
  const std::size_t close = ScanBracket(from);
  const std::size_t to = close == kNpos ? src_.size() : close;
  WordPart part = ArithmeticSpan(from, to);
  pos_ = close == kNpos ? src_.size() : close + 1;
  return part;
}

WordPart Lexer::ArithmeticSpan(std::size_t from, std::size_t to) {
  DepthGuard guard(*this);
  if (!guard.ok()) return EmptySubstitution();
  WordPart part;
  part.kind = PartKind::kArithmetic;
  Lexer inner(src_.substr(from, to - from), depth_, shared_, discard_);
  inner.ReadParts(Context::kArith, part.parts);
  return part;
}

std::size_t Lexer::ScanLimit(std::size_t from) const {
  const std::size_t left = src_.size() - std::min(from, src_.size());
  return from + std::min(left, shared_.scan_budget);
}

void Lexer::Charge(std::size_t from, std::size_t to) {
  const std::size_t cost = to > from ? to - from : 0;
  shared_.scan_budget -= std::min(cost, shared_.scan_budget);
}

// From just after an opening quote at `at`, the index after its closing
// quote (or `limit`). Backslashes escape inside "…" and `…`.
std::size_t Lexer::SkipQuotedScan(std::size_t at, std::size_t limit) const {
  const char quote = src_[at];
  std::size_t i = at + 1;
  while (i < limit) {
    const char c = src_[i];
    if (c == '\\' && quote != '\'') {
      i += 2;
      continue;
    }
    if (c == quote) return i + 1;
    ++i;
  }
  return limit;
}

// From `from`, the index of the `close` that matches an opening just before
// it, or npos when there is none (or, with `doubled`, when it is not
// followed by a second `close`). Like bash, it counts nesting and skips
// quotes.
std::size_t Lexer::ScanClosing(std::size_t from, char open, char close, bool doubled) {
  const std::size_t limit = ScanLimit(from);
  std::size_t found = kNpos;
  int depth = 0;
  std::size_t i = from;
  while (i < limit) {
    const char c = src_[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      i = SkipQuotedScan(i, limit);
      continue;
    }
    if (c == open) {
      ++depth;
    } else if (c == close) {
      if (depth == 0) {
        if (!doubled || (i + 1 < src_.size() && src_[i + 1] == close)) found = i;
        break;
      }
      --depth;
    }
    ++i;
  }
  Charge(from, i);
  return found;
}

// From just after "((", the index of the first ")" of the "))" that closes
// them, or npos when the parentheses close otherwise (or not at all).
std::size_t Lexer::ScanArithmetic(std::size_t from) { return ScanClosing(from, '(', ')', true); }

// From just after "$[", the index of the matching "]", or npos.
std::size_t Lexer::ScanBracket(std::size_t from) { return ScanClosing(from, '[', ']', false); }

}  // namespace ostrel::shell::lexing
