// SPDX-License-Identifier: Apache-2.0
// The words of a script and their parts: quotes, escapes, $'…' and the
// start of every expansion, as bash 5.2 reads them.
#include <algorithm>
#include <array>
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

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Text in these contexts stands quoted.
bool QuotedText(Context context) {
  return context == Context::kDouble || context == Context::kHereDoc ||
         context == Context::kOperandText;
}

// Contexts read as a word, where quotes of every kind work.
bool WordLike(Context context) {
  return context == Context::kWord || context == Context::kOperand ||
         context == Context::kSubscript;
}

// Contexts where ${…} operands are read as inside double quotes.
bool DoubleQuotedContext(Context context) {
  return context == Context::kDouble || context == Context::kHereDoc ||
         context == Context::kOperandText || context == Context::kArith;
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

}  // namespace

WordPart EmptySubstitution() {
  WordPart part;
  part.kind = PartKind::kCommandSubstitution;
  return part;
}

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

namespace {

// For each byte, whether it is plain text: a table made from the bytes
// that are not.
using ByteTable = std::array<bool, 256>;
constexpr ByteTable AllBut(std::string_view special) {
  ByteTable table{};
  for (std::size_t b = 0; b < table.size(); ++b) table[b] = true;
  for (const char c : special) table[static_cast<unsigned char>(c)] = false;
  return table;
}
// In a word: blanks and operators end it; quotes, backslashes and
// expansions start parts.
constexpr ByteTable kOrdinaryInWord = AllBut(" \t\n|&;()<>\\'\"$`");
// Inside "…": the closing quote, backslashes and expansions.
constexpr ByteTable kOrdinaryInDoubleQuotes = AllBut("\"\\$`");
// In a here-document's body: backslashes and expansions.
constexpr ByteTable kOrdinaryInHereDocument = AllBut("\\$`");

// The plain bytes of a context whose text runs are taken whole; none for the
// contexts that count brackets or look at more bytes than one.
const ByteTable* OrdinaryBytes(Context context) {
  switch (context) {
    case Context::kWord:
      return &kOrdinaryInWord;
    case Context::kDouble:
      return &kOrdinaryInDoubleQuotes;
    case Context::kHereDoc:
      return &kOrdinaryInHereDocument;
    default:
      return nullptr;
  }
}

}  // namespace

void Lexer::ReadParts(Context context, std::vector<WordPart>& parts, char stop) {
  int brackets = 0;
  int ternary = 0;
  const PartKind text_kind = QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral;
  const ByteTable* ordinary = OrdinaryBytes(context);
  while (!AtEnd()) {
    const char c = src_[pos_];
    // A run of bytes that neither end the parts nor start anything is one
    // text, taken whole.
    if (ordinary != nullptr && (*ordinary)[static_cast<unsigned char>(c)]) {
      std::size_t end = pos_ + 1;
      while (end < src_.size() && (*ordinary)[static_cast<unsigned char>(src_[end])]) ++end;
      AppendText(parts, text_kind, src_.substr(pos_, end - pos_));
      pos_ = end;
      continue;
    }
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
          parts.back().process = true;
          continue;
        }
        break;
      case Context::kDouble:
        if (c == '"') return;
        break;
      case Context::kOperand:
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
      case Context::kOperandText:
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
        break;
      case '"':
        if (context == Context::kArith) {
          ++pos_;  // double quotes in arithmetic are removed
          continue;
        }
        if (context != Context::kHereDoc && context != Context::kOperandText) {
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
        parts.push_back(Backquoted(context == Context::kDouble ||
                                   context == Context::kOperandText || context == Context::kArith));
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
    case Context::kOperandText:
      escapable = "$`\"\\}";
      break;
  }
  const PartKind kind = QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral;
  // A backslash that escapes nothing stays, and so does the byte after it.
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
        part.parameter->name.assign(src_.substr(pos_, end - pos_));
        pos_ = end;
        parts.push_back(std::move(part));
        return;
      }
      break;
  }
  AppendText(parts, QuotedText(context) ? PartKind::kQuoted : PartKind::kLiteral, "$");
}

}  // namespace ostrel::shell::lexing
