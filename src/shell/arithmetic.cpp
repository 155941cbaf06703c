// SPDX-License-Identifier: Apache-2.0
#include "shell/arithmetic.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "text/ascii.h"

// The evaluator follows bash 5.2's expr.c: the same tokens, the same
// precedence and associativity, the same reading of constants, and the same
// rule that an assignment's left side is an identifier alone. Its binary
// operators from "||" to "*" are parsed by precedence climbing rather than
// one function for each level, to keep the stack shallow. The arithmetic is
// done on uint64 and cast back, so that overflow wraps without undefined
// behaviour.
namespace ostrel::shell {
namespace {

using ascii::IsDigit;
using ascii::IsLetter;
using ascii::IsLetterOrDigit;

// The nesting of parentheses, prefix operators, right operands of "**", "?:"
// and "=", subscripts and variable values, counted across the variable values
// read, so that the stack stays bounded.
constexpr int kMaxNesting = 256;
// How deep a variable's value may lead to another variable's value (bash
// allows 1024); a name whose value leads back to itself runs into it.
constexpr int kMaxVariableDepth = 64;
// The characters of variable values read, in all, beyond the expression's own.
constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;
constexpr int kShiftMask = 63;
constexpr std::int64_t kMinBase = 2;
constexpr std::int64_t kMaxBase = 64;
constexpr unsigned kHexBase = 16;
constexpr unsigned kOctalBase = 8;
constexpr unsigned kDecimalBase = 10;
constexpr unsigned kCaseFoldedBases = 36;
constexpr unsigned kLetterDigits = 26;
constexpr unsigned kAtDigit = 62;
constexpr unsigned kUnderscoreDigit = 63;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

enum class Tok {
  kEnd,
  kNum,
  kStr,
  kAssign,    // =
  kOpAssign,  // *= /= %= += -= <<= >>= &= ^= |=
  kEqEq,
  kNeq,
  kLeq,
  kGeq,
  kLt,
  kGt,
  kLsh,
  kRsh,
  kBand,
  kBor,
  kBxor,
  kLand,
  kLor,
  kPower,
  kMul,
  kDiv,
  kMod,
  kPlus,
  kMinus,
  kNot,
  kBnot,
  kQues,
  kCol,
  kComma,
  kLpar,
  kRpar,
  kPreInc,
  kPreDec,
  kPostInc,
  kPostDec,
};

std::int64_t Wrap(std::uint64_t value) { return static_cast<std::int64_t>(value); }
std::uint64_t Bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// Space, tab and newline, as bash's cr_whitespace.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsLetterOrDigit(c) || c == '_'; }
bool IsConstantChar(char c) { return IsLetterOrDigit(c) || c == '#' || c == '@' || c == '_'; }

// The one-character operators bash accepts on their own (_is_arithop).
std::optional<Tok> SingleCharToken(char c) {
  switch (c) {
    case '=':
      return Tok::kAssign;
    case '>':
      return Tok::kGt;
    case '<':
      return Tok::kLt;
    case '+':
      return Tok::kPlus;
    case '-':
      return Tok::kMinus;
    case '*':
      return Tok::kMul;
    case '/':
      return Tok::kDiv;
    case '%':
      return Tok::kMod;
    case '!':
      return Tok::kNot;
    case '(':
      return Tok::kLpar;
    case ')':
      return Tok::kRpar;
    case '&':
      return Tok::kBand;
    case '|':
      return Tok::kBor;
    case '^':
      return Tok::kBxor;
    case '~':
      return Tok::kBnot;
    case '?':
      return Tok::kQues;
    case ':':
      return Tok::kCol;
    case ',':
      return Tok::kComma;
    default:
      return std::nullopt;
  }
}

// The binary operators' precedence, higher binding tighter; 0 for the rest.
int Precedence(Tok op) {
  switch (op) {
    case Tok::kLor:
      return 1;
    case Tok::kLand:
      return 2;
    case Tok::kBor:
      return 3;
    case Tok::kBxor:
      return 4;
    case Tok::kBand:
      return 5;
    case Tok::kEqEq:
    case Tok::kNeq:
      return 6;
    case Tok::kLt:
    case Tok::kGt:
    case Tok::kLeq:
    case Tok::kGeq:
      return 7;
    case Tok::kLsh:
    case Tok::kRsh:
      return 8;
    case Tok::kPlus:
    case Tok::kMinus:
      return 9;
    case Tok::kMul:
    case Tok::kDiv:
    case Tok::kMod:
      return 10;
    default:
      return 0;
  }
}

// The value of a digit character, as bash's strlong reads it in `base`.
unsigned DigitValue(char c, unsigned base) {
  if (IsDigit(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + kDecimalBase;
  if (c >= 'A' && c <= 'Z') {
    return static_cast<unsigned>(c - 'A') +
           (base <= kCaseFoldedBases ? kDecimalBase : kDecimalBase + kLetterDigits);
  }
  return c == '@' ? kAtDigit : kUnderscoreDigit;
}

// An integer constant (a run of letters, digits, "#", "@" and "_" that starts
// with a digit), read as bash's strlong does, or no value where bash reports
// an error.
std::optional<std::int64_t> ParseConstant(std::string_view text) {
  std::size_t i = 0;
  unsigned base = kDecimalBase;
  bool found_base = false;
  if (text[0] == '0') {
    i = 1;
    if (i == text.size()) return 0;
    if (text[i] == 'x' || text[i] == 'X') {
      base = kHexBase;
      ++i;
    } else {
      base = kOctalBase;
    }
    found_base = true;
  }
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      if (found_base) return std::nullopt;
      // The base as bash reads it, wrapped like any other value.
      const std::int64_t new_base = Wrap(value);
      if (new_base < kMinBase || new_base > kMaxBase) return std::nullopt;
      base = static_cast<unsigned>(new_base);
      value = 0;
      found_base = true;
      if (i + 1 == text.size() || text[i + 1] == '#') return std::nullopt;
      continue;
    }
    const unsigned digit = DigitValue(c, base);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return Wrap(value);
}

// Where each "[" of a text is closed: (open, close) pairs in the order of the
// opening brackets, close kNone for a bracket never closed.
using Brackets = std::vector<std::pair<std::size_t, std::size_t>>;

Brackets MatchBrackets(std::string_view text) {
  Brackets brackets;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') {
      open.push_back(brackets.size());
      brackets.emplace_back(i, kNone);
    } else if (text[i] == ']' && !open.empty()) {
      brackets[open.back()].second = i;
      open.pop_back();
    }
  }
  return brackets;
}

std::size_t ClosingBracket(const Brackets& brackets, std::size_t open) {
  const auto found =
      std::lower_bound(brackets.begin(), brackets.end(), std::pair{open, std::size_t{0}});
  return found != brackets.end() && found->first == open ? found->second : kNone;
}

// The state shared by an expression and the subscripts and variable values
// read for it.
struct Shared {
  ArithmeticVariables& variables;
  bool failed = false;
  int nesting = 0;
  int variable_depth = 0;
  std::size_t value_bytes = 0;
};

struct Token {
  Tok kind = Tok::kEnd;
  std::int64_t value = 0;               // kNum
  std::string_view name;                // kStr
  std::size_t subscript_begin = kNone;  // kStr with "[...]": the text inside
  std::size_t subscript_end = kNone;
  Tok assign_op = Tok::kEnd;  // kOpAssign: the operator before "="
};

// A variable named in the expression: its name, its subscript's text, and the
// subscript's value once it has been evaluated.
struct Lvalue {
  std::string_view name;
  std::size_t subscript_begin = kNone;
  std::size_t subscript_end = kNone;
  bool index_known = false;
  std::optional<std::int64_t> index;
};

class Evaluator {
 public:
  Evaluator(Shared& shared, std::string_view text, const Brackets& brackets, std::size_t begin,
            std::size_t end)
      : shared_(shared), text_(text), brackets_(brackets), pos_(begin), end_(end) {}

  // The value of the whole text, 0 when it is blank.
  std::optional<std::int64_t> Run() {
    while (pos_ < end_ && IsBlank(text_[pos_])) ++pos_;
    if (pos_ == end_) return 0;
    Next();
    const std::int64_t value = Comma();
    if (shared_.failed || cur_.kind != Tok::kEnd) {
      Fail();
      return std::nullopt;
    }
    return value;
  }

 private:
  // Counts one level of nesting for as long as it lives.
  class Nested {
   public:
    explicit Nested(Evaluator& evaluator) : evaluator_(evaluator) {
      if (++evaluator_.shared_.nesting > kMaxNesting) evaluator_.Fail();
    }
    ~Nested() { --evaluator_.shared_.nesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Evaluator& evaluator_;
  };

  // Marks the expression as having no value. The current token becomes the
  // end, so that every loop of the parser stops and it unwinds quickly.
  void Fail() {
    shared_.failed = true;
    cur_.kind = Tok::kEnd;
  }

  // Whether the expression is being evaluated here rather than only parsed
  // (a branch not taken, or past an error).
  bool Evaluating() const { return noeval_ == 0 && !shared_.failed; }

  char At(std::size_t i) const { return i < end_ ? text_[i] : '\0'; }

  // Reads the next token, as bash's readtok does.
  void Next() {
    if (shared_.failed) return;
    const Tok previous = cur_.kind;
    const Tok before_previous = last_;
    last_ = previous;
    ++token_count_;
    cur_ = Token{};
    while (pos_ < end_ && IsBlank(text_[pos_])) ++pos_;
    if (pos_ == end_) return;
    const std::size_t start = pos_;
    const char c = text_[pos_];
    if (IsNameStart(c)) {
      while (pos_ < end_ && IsNameChar(text_[pos_])) ++pos_;
      cur_.name = text_.substr(start, pos_ - start);
      if (At(pos_) == '[') {
        const std::size_t close = ClosingBracket(brackets_, pos_);
        if (close == kNone || close >= end_) return Fail();
        cur_.subscript_begin = pos_ + 1;
        cur_.subscript_end = close;
        pos_ = close + 1;
      }
      cur_.kind = Tok::kStr;
      return;
    }
    if (IsDigit(c)) {
      while (pos_ < end_ && IsConstantChar(text_[pos_])) ++pos_;
      const std::optional<std::int64_t> value = ParseConstant(text_.substr(start, pos_ - start));
      if (!value) return Fail();
      cur_.kind = Tok::kNum;
      cur_.value = *value;
      return;
    }
    const char c1 = At(pos_ + 1);
    pos_ += 2;  // given back below for a one-character token
    if (c == '=' && c1 == '=') {
      cur_.kind = Tok::kEqEq;
    } else if (c == '!' && c1 == '=') {
      cur_.kind = Tok::kNeq;
    } else if (c == '>' && c1 == '=') {
      cur_.kind = Tok::kGeq;
    } else if (c == '<' && c1 == '=') {
      cur_.kind = Tok::kLeq;
    } else if ((c == '<' || c == '>') && c1 == c) {
      const Tok shift = c == '<' ? Tok::kLsh : Tok::kRsh;
      if (At(pos_) == '=') {
        ++pos_;
        cur_.kind = Tok::kOpAssign;
        cur_.assign_op = shift;
      } else {
        cur_.kind = shift;
      }
    } else if (c == '&' && c1 == '&') {
      cur_.kind = Tok::kLand;
    } else if (c == '|' && c1 == '|') {
      cur_.kind = Tok::kLor;
    } else if (c == '*' && c1 == '*') {
      cur_.kind = Tok::kPower;
    } else if ((c == '+' || c == '-') && c1 == c && previous == Tok::kStr) {
      cur_.kind = c == '+' ? Tok::kPostInc : Tok::kPostDec;
    } else if ((c == '+' || c == '-') && c1 == c && previous == Tok::kNum &&
               (before_previous == Tok::kPreInc || before_previous == Tok::kPreDec)) {
      return Fail();  // "++x++": the increment requires a variable
    } else if ((c == '+' || c == '-') && c1 == c && NameFollows(pos_)) {
      cur_.kind = c == '+' ? Tok::kPreInc : Tok::kPreDec;
    } else if (c1 == '=' && (c == '*' || c == '/' || c == '%' || c == '+' || c == '-' || c == '&' ||
                             c == '^' || c == '|')) {
      cur_.kind = Tok::kOpAssign;
      cur_.assign_op = *SingleCharToken(c);
    } else if (const std::optional<Tok> single = SingleCharToken(c)) {
      --pos_;
      cur_.kind = *single;
    } else {
      return Fail();
    }
  }

  // Whether blanks and then a name start at `i`, which makes "++" or "--"
  // the prefix operator rather than two signs.
  bool NameFollows(std::size_t i) const {
    while (i < end_ && IsBlank(text_[i])) ++i;
    return i < end_ && IsNameStart(text_[i]);
  }

  // expr , expr
  std::int64_t Comma() {
    std::int64_t value = Assign();
    while (cur_.kind == Tok::kComma) {
      Next();
      value = Assign();
    }
    return value;
  }

  // name = expr, name op= expr, or a conditional expression. As in bash, the
  // left side of "=" is an assignment only when it is one name alone.
  std::int64_t Assign() {
    const Tok start = cur_.kind;
    const std::size_t start_count = token_count_;
    std::int64_t value = Conditional();
    if (cur_.kind != Tok::kAssign && cur_.kind != Tok::kOpAssign) return value;
    if (start != Tok::kStr || token_count_ != start_count + 1) {
      Fail();
      return 0;
    }
    const Tok op = cur_.kind == Tok::kOpAssign ? cur_.assign_op : Tok::kEnd;
    Lvalue target = lvalue_;
    const Nested nested(*this);
    Next();
    const std::int64_t right = Assign();
    value = op == Tok::kEnd ? right : Apply(op, value, right);
    if (Evaluating()) Store(target, value);
    return value;
  }

  // cond ? expr : cond
  std::int64_t Conditional() {
    const std::int64_t condition = Binary(1);
    if (cur_.kind != Tok::kQues) return condition;
    const Nested nested(*this);
    Next();
    if (cur_.kind == Tok::kEnd || cur_.kind == Tok::kCol) {
      Fail();
      return 0;
    }
    if (condition == 0) ++noeval_;
    const std::int64_t then_value = Comma();
    if (condition == 0) --noeval_;
    if (cur_.kind != Tok::kCol) {
      Fail();
      return 0;
    }
    if (condition != 0) ++noeval_;
    Next();
    if (cur_.kind == Tok::kEnd) Fail();
    const std::int64_t else_value = Conditional();
    if (condition != 0) --noeval_;
    return condition != 0 ? then_value : else_value;
  }

  // The binary operators from "||" to "*", left-associative, by precedence
  // climbing. The right side of "&&" and "||" is only parsed when the left
  // decides the result.
  std::int64_t Binary(int min_precedence) {
    std::int64_t left = Power();
    while (true) {
      const Tok op = cur_.kind;
      const int precedence = Precedence(op);
      if (precedence == 0 || precedence < min_precedence) return left;
      const bool skip = (op == Tok::kLor && left != 0) || (op == Tok::kLand && left == 0);
      if (skip) ++noeval_;
      Next();
      const std::int64_t right = Binary(precedence + 1);
      if (skip) --noeval_;
      left = Apply(op, left, right);
    }
  }

  // unary ** power, right-associative. As in bash, a negative exponent is an
  // error even where the expression is only parsed.
  std::int64_t Power() {
    const std::int64_t base = Unary();
    if (cur_.kind != Tok::kPower) return base;
    const Nested nested(*this);
    Next();
    const std::int64_t exponent = Power();
    if (exponent == 0) return 1;
    if (exponent < 0) {
      Fail();
      return 0;
    }
    std::uint64_t result = 1;
    std::uint64_t factor = Bits(base);
    for (std::uint64_t rest = Bits(exponent); rest != 0; rest >>= 1) {
      if ((rest & 1) != 0) result *= factor;
      factor *= factor;
    }
    return Wrap(result);
  }

  // ! ~ - + applied to a unary expression.
  std::int64_t Unary() {
    const Tok op = cur_.kind;
    if (op != Tok::kNot && op != Tok::kBnot && op != Tok::kMinus && op != Tok::kPlus) {
      return Primary();
    }
    const Nested nested(*this);
    Next();
    const std::int64_t value = Unary();
    switch (op) {
      case Tok::kNot:
        return value == 0 ? 1 : 0;
      case Tok::kBnot:
        return ~value;
      case Tok::kMinus:
        return Wrap(0 - Bits(value));
      default:
        return value;
    }
  }

  // ++name --name ( expr ) constant name name++ name--
  std::int64_t Primary() {
    switch (cur_.kind) {
      case Tok::kPreInc:
      case Tok::kPreDec: {
        const bool up = cur_.kind == Tok::kPreInc;
        Next();
        if (cur_.kind != Tok::kStr) {
          Fail();
          return 0;
        }
        Lvalue target = LvalueOf(cur_);
        const std::int64_t value = Step(Read(target), up);
        if (Evaluating()) Store(target, value);
        cur_.kind = Tok::kNum;  // so that "++x++" and "++x=1" are errors
        Next();
        return value;
      }
      case Tok::kLpar: {
        const Nested nested(*this);
        Next();
        const std::int64_t value = Comma();
        if (cur_.kind != Tok::kRpar) {
          Fail();
          return 0;
        }
        Next();
        return value;
      }
      case Tok::kNum: {
        const std::int64_t value = cur_.value;
        Next();
        return value;
      }
      case Tok::kStr: {
        Lvalue target = LvalueOf(cur_);
        Next();
        if (cur_.kind == Tok::kPostInc || cur_.kind == Tok::kPostDec) {
          const bool up = cur_.kind == Tok::kPostInc;
          const std::int64_t value = Read(target);
          if (Evaluating()) Store(target, Step(value, up));
          cur_.kind = Tok::kNum;  // so that "x++=1" is an error
          Next();
          return value;
        }
        // Before a plain "=" the name is not read: it is only assigned, and
        // its subscript is evaluated once the right side is.
        const std::int64_t value = cur_.kind == Tok::kAssign ? 0 : Read(target);
        lvalue_ = std::move(target);
        return value;
      }
      default:
        Fail();
        return 0;
    }
  }

  static std::int64_t Step(std::int64_t value, bool up) {
    return Wrap(up ? Bits(value) + 1 : Bits(value) - 1);
  }

  // The result of a binary operator, or of the one before "=" in "op=".
  std::int64_t Apply(Tok op, std::int64_t left, std::int64_t right) {
    if ((op == Tok::kDiv || op == Tok::kMod) && right == 0) {
      if (Evaluating()) {
        Fail();
        return 0;
      }
      right = 1;  // not evaluated: bash goes on with 1
    }
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    switch (op) {
      case Tok::kLor:
        return left != 0 || right != 0 ? 1 : 0;
      case Tok::kLand:
        return left != 0 && right != 0 ? 1 : 0;
      case Tok::kBor:
        return left | right;
      case Tok::kBxor:
        return left ^ right;
      case Tok::kBand:
        return left & right;
      case Tok::kEqEq:
        return left == right ? 1 : 0;
      case Tok::kNeq:
        return left != right ? 1 : 0;
      case Tok::kLt:
        return left < right ? 1 : 0;
      case Tok::kGt:
        return left > right ? 1 : 0;
      case Tok::kLeq:
        return left <= right ? 1 : 0;
      case Tok::kGeq:
        return left >= right ? 1 : 0;
      // x86-64 uses the count modulo 64, as bash's C shift does there.
      case Tok::kLsh:
        return Wrap(Bits(left) << (right & kShiftMask));
      case Tok::kRsh:
        return left >> (right & kShiftMask);
      case Tok::kPlus:
        return Wrap(Bits(left) + Bits(right));
      case Tok::kMinus:
        return Wrap(Bits(left) - Bits(right));
      case Tok::kMul:
        return Wrap(Bits(left) * Bits(right));
      case Tok::kDiv:
        return left == min && right == -1 ? min : left / right;
      case Tok::kMod:
        return left == min && right == -1 ? 0 : left % right;
      default:
        return 0;
    }
  }

  static Lvalue LvalueOf(const Token& token) {
    Lvalue target;
    target.name = token.name;
    target.subscript_begin = token.subscript_begin;
    target.subscript_end = token.subscript_end;
    return target;
  }

  // Evaluates the subscript of `target` once, where there is one.
  void ResolveIndex(Lvalue& target) {
    if (target.index_known) return;
    target.index_known = true;
    if (target.subscript_begin == kNone) return;
    // "a[]" is a bad subscript; "a[ ]" is element 0.
    if (target.subscript_begin == target.subscript_end) return Fail();
    target.index = Nest(text_, brackets_, target.subscript_begin, target.subscript_end);
  }

  // The value of a variable: its text, itself evaluated as an expression.
  std::int64_t Read(Lvalue& target) {
    if (!Evaluating()) return 0;
    ResolveIndex(target);
    if (shared_.failed) return 0;
    const std::optional<std::string> text = shared_.variables.Get(target.name, target.index);
    if (!text) {
      Fail();
      return 0;
    }
    if (text->empty()) return 0;
    if (shared_.variable_depth >= kMaxVariableDepth ||
        text->size() > kMaxValueBytes - shared_.value_bytes) {
      Fail();
      return 0;
    }
    shared_.value_bytes += text->size();
    ++shared_.variable_depth;
    const Brackets brackets = MatchBrackets(*text);
    const std::optional<std::int64_t> value = Nest(*text, brackets, 0, text->size());
    --shared_.variable_depth;
    return value.value_or(0);
  }

  void Store(Lvalue& target, std::int64_t value) {
    ResolveIndex(target);
    if (shared_.failed) return;
    shared_.variables.Set(target.name, target.index, value);
  }

  // The value of a text evaluated on its own: a subscript or a variable's value.
  std::optional<std::int64_t> Nest(std::string_view text, const Brackets& brackets,
                                   std::size_t begin, std::size_t end) {
    const Nested nested(*this);
    if (shared_.failed) return std::nullopt;
    Evaluator inner(shared_, text, brackets, begin, end);
    std::optional<std::int64_t> value = inner.Run();
    if (!value) Fail();
    return value;
  }

  Shared& shared_;
  std::string_view text_;
  const Brackets& brackets_;
  std::size_t pos_;
  std::size_t end_;
  Token cur_;
  Tok last_ = Tok::kEnd;
  std::size_t token_count_ = 0;
  int noeval_ = 0;
  // The last name read alone, the left side of an assignment that follows.
  Lvalue lvalue_;
};

}  // namespace

std::optional<std::int64_t> EvaluateArithmetic(std::string_view expression,
                                               ArithmeticVariables& variables) {
  Shared shared{.variables = variables};
  const Brackets brackets = MatchBrackets(expression);
  Evaluator evaluator(shared, expression, brackets, 0, expression.size());
  return evaluator.Run();
}

}  // namespace ostrel::shell
