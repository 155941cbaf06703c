// SPDX-License-Identifier: Apache-2.0
// The words of a script and their parts: quotes, escapes, parameters,
// command substitutions and arithmetic, as bash 5.2 reads them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/lexer_state.h"
#include "shell/syntax.h"
#include "text/ascii.h"

namespace ostrel::shell::lexing {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

bool IsNameStart(int c) { return c == '_' || (c >= 0 && ascii::IsLetter(static_cast<char>(c))); }

bool IsNameChar(int c) {
  return c == '_' || (c >= 0 && ascii::IsLetterOrDigit(static_cast<char>(c)));
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsSpecialParameter(int c) {
  return c == '@' || c == '*' || c == '#' || c == '?' || c == '-' || c == '$' || c == '!';
}

// The letters of ${v@X} that bash 5.2 knows.
bool IsTransformLetter(int c) {
  return c >= 0 && std::string_view("UuLQEPAKak").find(static_cast<char>(c)) != kNpos;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Text in these contexts stands quoted.
bool QuotedText(Context context) {
  return context == Context::kDouble || context == Context::kHereDoc ||
         context == Context::kOperandDq;
}

// Contexts read as a word, where quotes of every kind work.
bool WordLike(Context context) {
  return context == Context::kWord || context == Context::kOperand ||
         context == Context::kOperandDq || context == Context::kSubscript;
}

// Contexts where ${…} operands are read as inside double quotes.
bool DoubleQuotedContext(Context context) {
  return context == Context::kDouble || context == Context::kHereDoc ||
         context == Context::kOperandDq || context == Context::kArith;
}

// A code point as bash writes it in a UTF-8 locale: the original UTF-8 of
// up to six bytes, nothing past 0x7fffffff.
void AppendUtf8(std::string& out, std::uint32_t v) {
  auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
  if (v < 0x80) {
    put(v);
  } else if (v < 0x800) {
    put(0xc0 | (v >> 6));
    put(0x80 | (v & 0x3f));
  } else if (v < 0x10000) {
    put(0xe0 | (v >> 12));
    put(0x80 | ((v >> 6) & 0x3f));
    put(0x80 | (v & 0x3f));
  } else if (v < 0x200000) {
    put(0xf0 | (v >> 18));
    put(0x80 | ((v >> 12) & 0x3f));
    put(0x80 | ((v >> 6) & 0x3f));
    put(0x80 | (v & 0x3f));
  } else if (v < 0x4000000) {
    put(0xf8 | (v >> 24));
    put(0x80 | ((v >> 18) & 0x3f));
    put(0x80 | ((v >> 12) & 0x3f));
    put(0x80 | ((v >> 6) & 0x3f));
    put(0x80 | (v & 0x3f));
  } else if (v < 0x80000000) {
    put(0xfc | (v >> 30));
    put(0x80 | ((v >> 24) & 0x3f));
    put(0x80 | ((v >> 18) & 0x3f));
    put(0x80 | ((v >> 12) & 0x3f));
    put(0x80 | ((v >> 6) & 0x3f));
    put(0x80 | (v & 0x3f));
  }
}

WordPart EmptySubstitution() {
  WordPart part;
  part.kind = PartKind::kCommandSubstitution;
  return part;
}

}  // namespace

WordPart TextPart(PartKind kind, std::string text) {
  WordPart part;
  part.kind = kind;
  part.text = std::move(text);
  return part;
}

void AppendText(std::vector<WordPart>& parts, PartKind kind, std::string_view text) {
  if (!parts.empty() && parts.back().kind == kind &&
      (kind == PartKind::kLiteral || kind == PartKind::kQuoted)) {
    parts.back().text.append(text);
    return;
  }
  parts.push_back(TextPart(kind, std::string(text)));
}

void AppendPart(std::vector<WordPart>& parts, WordPart part) {
  if (part.kind == PartKind::kLiteral && !parts.empty() &&
      parts.back().kind == PartKind::kLiteral) {
    parts.back().text += part.text;
    return;
  }
  parts.push_back(std::move(part));
}

std::string DecodeAnsiC(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) {
      out += '\\';
      break;
    }
    const char e = s[i++];
    unsigned byte = 0;
    switch (e) {
      case 'a':
        byte = 0x07;
        break;
      case 'b':
        byte = 0x08;
        break;
      case 'e':
      case 'E':
        byte = 0x1b;
        break;
      case 'f':
        byte = 0x0c;
        break;
      case 'n':
        byte = 0x0a;
        break;
      case 'r':
        byte = 0x0d;
        break;
      case 't':
        byte = 0x09;
        break;
      case 'v':
        byte = 0x0b;
        break;
      case '\\':
      case '\'':
      case '"':
      case '?':
        byte = static_cast<unsigned char>(e);
        break;
      case 'x': {
        unsigned v = 0;
        int digits = 0;
        for (; digits < 2 && i < s.size(); ++digits, ++i) {
          const auto d = ascii::HexDigitValue(s[i]);
          if (!d) break;
          v = v * 16 + *d;
        }
        if (digits == 0) {
          out += "\\x";
          continue;
        }
        byte = v;
        break;
      }
      case 'u':
      case 'U': {
        const int most = e == 'u' ? 4 : 8;
        std::uint32_t v = 0;
        int digits = 0;
        for (; digits < most && i < s.size(); ++digits, ++i) {
          const auto d = ascii::HexDigitValue(s[i]);
          if (!d) break;
          v = v * 16 + *d;
        }
        if (digits == 0) {
          out += '\\';
          out += e;
          continue;
        }
        if (v == 0) return out;
        AppendUtf8(out, v);
        continue;
      }
      case 'c': {
        if (i >= s.size()) {
          out += "\\c";
          continue;
        }
        const char x = s[i++];
        // \c\\ is the control character of a backslash.
        if (x == '\\' && i < s.size() && s[i] == '\\') ++i;
        const char upper = (x >= 'a' && x <= 'z') ? static_cast<char>(x - 'a' + 'A') : x;
        byte = x == '?' ? 0x7f : (static_cast<unsigned char>(upper) & 0x1f);
        break;
      }
      default:
        if (IsOctal(e)) {
          unsigned v = static_cast<unsigned>(e - '0');
          for (int more = 0; more < 2 && i < s.size() && IsOctal(s[i]); ++more, ++i) {
            v = v * 8 + static_cast<unsigned>(s[i] - '0');
          }
          byte = v & 0xff;
          break;
        }
        out += '\\';
        out += e;
        continue;
    }
    // bash keeps the decoded string as a C string: a NUL ends it.
    if (byte == 0) return out;
    out += static_cast<char>(byte);
  }
  return out;
}

void Lexer::SkipContinuations() {
  while (Peek() == '\\' && Peek(1) == '\n') pos_ += 2;
}

void Lexer::ReadParts(Context context, std::vector<WordPart>& parts, char stop) {
  int brackets = 0;
  int ternary = 0;
  const PartKind text_kind = QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral;
  while (!AtEnd()) {
    const char c = src_[pos_];
    // What ends the parts here.
    switch (context) {
      case Context::kWord:
        if (c == ' ' || c == '\t' || c == '\n' || c == '|' || c == '&' || c == ';' || c == '(' ||
            c == ')') {
          return;
        }
        if (c == '<' || c == '>') {
          if (Peek(1) != '(') return;
          pos_ += 2;  // <(…) and >(…)
          parts.push_back(Substitution());
          continue;
        }
        break;
      case Context::kDouble:
        if (c == '"') return;
        break;
      case Context::kOperand:
      case Context::kOperandDq:
        if (c == '}') return;
        if (stop == '/' && c == '/') return;
        if (stop == ':') {
          // The offset of ${v:o:l} ends at a ":" that no "?" of a
          // conditional expression takes.
          if (c == '?') ++ternary;
          if (c == ':') {
            if (ternary == 0) return;
            --ternary;
          }
        }
        break;
      case Context::kSubscript:
        if (c == '[') ++brackets;
        if (c == ']') {
          if (brackets == 0) return;
          --brackets;
        }
        break;
      case Context::kHereDoc:
      case Context::kArith:
        break;
    }
    switch (c) {
      case '\\':
        Backslash(context, parts);
        continue;
      case '\'':
        if (context == Context::kWord || context == Context::kOperand ||
            context == Context::kSubscript) {
          parts.push_back(SingleQuoted());
          continue;
        }
        if (context == Context::kOperandDq) {
          QuotesAsText(parts);
          continue;
        }
        break;
      case '"':
        if (context == Context::kArith) {
          ++pos_;  // double quotes in arithmetic are removed
          continue;
        }
        if (context != Context::kHereDoc) {
          ++pos_;
          parts.push_back(DoubleQuoted());
          continue;
        }
        break;
      case '$':
        Dollar(context, parts);
        continue;
      case '`':
        ++pos_;
        parts.push_back(Backquoted(context == Context::kDouble || context == Context::kOperandDq ||
                                   context == Context::kArith));
        continue;
      default:
        break;
    }
    AppendText(parts, text_kind, src_.substr(pos_, 1));
    ++pos_;
  }
}

void Lexer::Backslash(Context context, std::vector<WordPart>& parts) {
  const int next = Peek(1);
  if (next == kEnd) {
    // A backslash that ends the source stands for itself.
    ++pos_;
    if (QuotedText(context)) {
      AppendText(parts, PartKind::kQuoted, "\\");
    } else {
      parts.push_back(TextPart(PartKind::kQuoted, "\\"));
    }
    return;
  }
  if (next == '\n') {
    pos_ += 2;  // a line continuation
    return;
  }
  const char n = static_cast<char>(next);
  std::string_view escapable;
  switch (context) {
    case Context::kWord:
    case Context::kOperand:
    case Context::kSubscript:
      parts.push_back(TextPart(PartKind::kQuoted, std::string(1, n)));
      pos_ += 2;
      return;
    case Context::kDouble:
    case Context::kArith:
      escapable = "$`\"\\";
      break;
    case Context::kHereDoc:
      escapable = "$`\\";
      break;
    case Context::kOperandDq:
      escapable = "$`\"\\}";
      break;
  }
  const PartKind kind = QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral;
  // A backslash that escapes nothing stays, with the byte after it (a "'"
  // after it starts no quoted text).
  const bool escapes = escapable.find(n) != kNpos;
  AppendText(parts, kind, escapes ? src_.substr(pos_ + 1, 1) : src_.substr(pos_, 2));
  pos_ += 2;
}

WordPart Lexer::SingleQuoted() {
  ++pos_;
  std::size_t end = src_.find('\'', pos_);
  if (end == kNpos) end = src_.size();
  WordPart part = TextPart(PartKind::kQuoted, std::string(src_.substr(pos_, end - pos_)));
  pos_ = std::min(end + 1, src_.size());
  return part;
}

// '…' in the operand of ${v-w} inside double quotes: the quotes are bytes of
// the text, but what they hold (a "}" too) is read as it is.
void Lexer::QuotesAsText(std::vector<WordPart>& parts) {
  const std::size_t start = pos_;
  std::size_t end = src_.find('\'', pos_ + 1);
  end = end == kNpos ? src_.size() : end + 1;
  AppendText(parts, PartKind::kQuoted, src_.substr(start, end - start));
  pos_ = end;
}

WordPart Lexer::AnsiC() {
  std::size_t end = pos_;
  while (end < src_.size() && src_[end] != '\'') end += src_[end] == '\\' ? 2 : 1;
  end = std::min(end, src_.size());
  WordPart part = TextPart(PartKind::kQuoted, DecodeAnsiC(src_.substr(pos_, end - pos_)));
  pos_ = std::min(end + 1, src_.size());
  return part;
}

WordPart Lexer::DoubleQuoted() {
  DepthGuard guard(*this);
  if (!guard.ok()) return EmptySubstitution();
  WordPart part;
  part.kind = PartKind::kDoubleQuoted;
  ReadParts(Context::kDouble, part.parts);
  if (Peek() == '"') ++pos_;
  return part;
}

WordPart Lexer::Backquoted(bool in_double_quotes) {
  WordPart part;
  part.kind = PartKind::kCommandSubstitution;
  const bool keep = Keep();
  while (!AtEnd()) {
    const char c = src_[pos_];
    if (c == '`') {
      ++pos_;
      break;
    }
    if (c == '\\' && pos_ + 1 < src_.size()) {
      const char n = src_[pos_ + 1];
      pos_ += 2;
      if (n == '\n') continue;
      if (keep) {
        if (!(n == '$' || n == '`' || n == '\\' || (in_double_quotes && n == '"'))) {
          part.text += '\\';
        }
        part.text += n;
      }
      continue;
    }
    if (keep) part.text += c;
    ++pos_;
  }
  return part;
}

void Lexer::Dollar(Context context, std::vector<WordPart>& parts) {
  ++pos_;
  SkipContinuations();
  const int c = Peek();
  switch (c) {
    case '\'':
      if (WordLike(context)) {
        ++pos_;
        parts.push_back(AnsiC());
        return;
      }
      break;
    case '"':
      if (WordLike(context)) {
        ++pos_;
        parts.push_back(DoubleQuoted());
        return;
      }
      break;
    case '{':
      ++pos_;
      parts.push_back(Brace(DoubleQuotedContext(context)));
      return;
    case '(':
      if (Peek(1) == '(') {
        parts.push_back(ArithmeticOrSubstitution());
      } else {
        ++pos_;
        parts.push_back(Substitution());
      }
      return;
    case '[':
      ++pos_;
      parts.push_back(BracketArithmetic());
      return;
    default:
      if (IsNameStart(c) || IsDigit(c) || IsSpecialParameter(c)) {
        WordPart part;
        part.kind = PartKind::kParameter;
        std::size_t end = pos_ + 1;
        if (IsNameStart(c)) {
          while (end < src_.size() && IsNameChar(static_cast<unsigned char>(src_[end]))) ++end;
        }
        part.parameter.name.assign(src_.substr(pos_, end - pos_));
        pos_ = end;
        parts.push_back(std::move(part));
        return;
      }
      break;
  }
  AppendText(parts, QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral, "$");
}

WordPart Lexer::Brace(bool in_double_quotes) {
  DepthGuard guard(*this);
  if (!guard.ok()) return EmptySubstitution();
  WordPart part;
  part.kind = PartKind::kParameter;
  SkipContinuations();
  BraceBody(part.parameter, in_double_quotes);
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
  std::vector<WordPart> ignored;
  ReadParts(in_double_quotes ? Context::kOperandDq : Context::kOperand, ignored);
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
      p.name = "!";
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
  // In double quotes the operands of ${v-w} and its kin are read as inside
  // them (single quotes are bytes); pattern operands are read as words.
  const Context value = in_double_quotes ? Context::kOperandDq : Context::kOperand;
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
      ReadParts(value, p.operand.parts);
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
      ReadParts(value, p.operand.parts);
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

// From just after "((", the index of the first ")" of the "))" that closes
// them, or npos when the parentheses close otherwise (or not at all). Like
// bash, it counts parentheses and skips quotes.
std::size_t Lexer::ScanArithmetic(std::size_t from) {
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
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) {
        if (i + 1 < src_.size() && src_[i + 1] == ')') found = i;
        break;
      }
      --depth;
    }
    ++i;
  }
  Charge(from, i);
  return found;
}

// From just after "$[", the index of the matching "]", or npos.
std::size_t Lexer::ScanBracket(std::size_t from) {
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
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth == 0) {
        found = i;
        break;
      }
      --depth;
    }
    ++i;
  }
  Charge(from, i);
  return found;
}

}  // namespace ostrel::shell::lexing
