// SPDX-License-Identifier: Apache-2.0
// Brace expansion as bash 5.2 makes it (braces.c), on a word of parts rather
// than on raw text. The word is read as a row of units: each byte of a
// kLiteral part is one unit, and every other part is one opaque unit (an
// "atom"), so that quotes, expansions and escaped bytes are never braces,
// commas or dots, exactly as bash's scanner skips over them.
//
// bash splits the text into a preamble, the first valid brace group and a
// postamble, expands the group's alternatives and, recursively, the
// postamble. Here the postamble recursion is a loop, and the scans that bash
// repeats for every "{" are answered from tables made once, so that a word
// of 100,000 braces takes linear time. Output words are built from literal
// text and atoms; adjacent literal text is merged into one kLiteral part,
// and an empty alternative ({,a}) gives a word with no parts at all, which
// the expander drops as bash drops an unquoted empty word.
//
// Where the raw text and the parts differ: bash looks for a comma anywhere
// inside a group's text, quotes and all, before it tries a sequence, so
// that {a..c","} loses its braces there; here a comma must be literal. And
// bash reads $x{a,b} as $xa and $xb, since it expands braces before it
// reads parameters; here the parameter is parsed already.
#include "shell/brace.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::shell {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr int kText = -1;
// What a backslash made by a letter range leaves: bash reads it as quoting
// the next byte, so that alone it is a quoted empty text.
constexpr int kQuotedNothing = -2;

// One unit of the word: a literal byte, or a whole non-literal part.
struct Unit {
  char byte = 0;
  int atom = kText;  // the index of the part in the word, or kText
};

// A piece of an output word while it is built: literal text or an atom.
struct Piece {
  int atom = kText;
  std::string text;
};
using Pieces = std::vector<Piece>;
using Words = std::vector<Pieces>;

void AppendText(Pieces& word, std::string_view text) {
  if (text.empty()) return;
  if (word.empty() || word.back().atom != kText) word.push_back(Piece{});
  word.back().text += text;
}

void AppendPieces(Pieces& word, const Pieces& tail) {
  for (const Piece& piece : tail) {
    if (piece.atom == kText) {
      AppendText(word, piece.text);
    } else {
      word.push_back(piece);
    }
  }
}

// strtoimax in base 10 on [begin, end): leading white space, an optional
// sign, digits. Sets `stop` where the number ends (at `begin` when there is
// no number) and `overflow` when it does not fit.
std::intmax_t ParseInteger(const std::string& s, std::size_t begin, std::size_t& stop,
                           bool& overflow) {
  std::size_t i = begin;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t digits = i;
  // The magnitude, as far as it fits an intmax_t's negative range.
  const auto limit = static_cast<std::uintmax_t>(std::numeric_limits<std::intmax_t>::max()) + 1;
  std::uintmax_t value = 0;
  overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const auto digit = static_cast<std::uintmax_t>(s[i] - '0');
    if (value > (limit - digit) / 10) {
      overflow = true;
    } else {
      value = value * 10 + digit;
    }
  }
  if (i == digits) {
    stop = begin;
    return 0;
  }
  stop = i;
  if (!negative && value == limit) overflow = true;
  if (overflow) return 0;
  if (negative)
    return value == limit ? std::numeric_limits<std::intmax_t>::min()
                          : -static_cast<std::intmax_t>(value);
  return static_cast<std::intmax_t>(value);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The outcome of reading a group's text as a sequence {x..y[..incr]}.
struct Sequence {
  enum class Kind : std::uint8_t { kNotSequence, kTooMany, kWords };
  Kind kind = Kind::kNotSequence;
  std::vector<std::string> words;
};

// bash's expand_seqterm and mkseq. Any sequence bash would make is made,
// unless it has more than kMaxBraceWords terms: its count is known before a
// term is made.
Sequence MakeSequence(const std::string& text) {
  Sequence result;
  const std::size_t dots = text.find("..");
  if (dots == std::string::npos) return result;
  const std::string lhs = text.substr(0, dots);
  const std::size_t rhs_at = dots + 2;
  if (lhs.empty() || rhs_at >= text.size()) return result;

  enum class Type : std::uint8_t { kBad, kInt, kChar };
  // The left side: a whole number (bash's legal_number) or one letter.
  Type lhs_type = Type::kBad;
  std::intmax_t lhs_value = 0;
  {
    std::size_t stop = 0;
    bool overflow = false;
    lhs_value = ParseInteger(lhs, 0, stop, overflow);
    if (stop != 0 && !overflow) {
      while (stop < lhs.size() && (lhs[stop] == ' ' || lhs[stop] == '\t')) ++stop;
      if (stop == lhs.size()) lhs_type = Type::kInt;
    }
    if (lhs_type == Type::kBad && lhs.size() == 1 && IsAsciiLetter(lhs[0])) lhs_type = Type::kChar;
  }
  // The right side, then an optional "..incr".
  Type rhs_type = Type::kBad;
  std::intmax_t rhs_value = 0;
  std::size_t end_of_rhs = 0;
  const char r0 = text[rhs_at];
  const char r1 = rhs_at + 1 < text.size() ? text[rhs_at + 1] : '\0';
  if (IsAsciiDigit(r0) || ((r0 == '+' || r0 == '-') && IsAsciiDigit(r1))) {
    bool overflow = false;
    rhs_value = ParseInteger(text, rhs_at, end_of_rhs, overflow);
    rhs_type = Type::kInt;
    if (overflow || (end_of_rhs < text.size() && text[end_of_rhs] != '.')) rhs_type = Type::kBad;
  } else if (IsAsciiLetter(r0) && (r1 == '\0' || r1 == '.')) {
    rhs_type = Type::kChar;
    rhs_value = static_cast<unsigned char>(r0);
    end_of_rhs = rhs_at + 1;
  }
  std::intmax_t incr = 1;
  if (rhs_type != Type::kBad) {
    std::size_t stop = end_of_rhs;
    if (stop + 2 < text.size() && text[stop] == '.' && text[stop + 1] == '.') {
      bool overflow = false;
      std::size_t incr_stop = 0;
      incr = ParseInteger(text, stop + 2, incr_stop, overflow);
      stop = incr_stop;
      if (overflow) rhs_type = Type::kBad;
    }
    if (stop != text.size()) rhs_type = Type::kBad;
  }
  if (lhs_type != rhs_type || lhs_type == Type::kBad) return result;

  // Zero padding: a side written with a leading zero (after a minus sign)
  // pads every term to the wider side's width.
  int width = 0;
  bool padded = false;
  std::intmax_t start = lhs_value;
  if (lhs_type == Type::kChar) {
    start = static_cast<unsigned char>(lhs[0]);
  } else {
    const auto lhs_l = static_cast<int>(lhs.size());
    const auto rhs_l = static_cast<int>(end_of_rhs - rhs_at);
    const char* rhs = text.c_str() + rhs_at;
    if ((lhs_l > 1 && lhs[0] == '0') || (lhs_l > 2 && lhs[0] == '-' && lhs[1] == '0')) {
      width = lhs_l;
      padded = true;
    }
    if (((rhs_l > 1 && rhs[0] == '0') || (rhs_l > 2 && rhs[0] == '-' && rhs[1] == '0')) &&
        width < rhs_l) {
      width = rhs_l;
      padded = true;
    }
    if (padded && width < lhs_l) width = lhs_l;
    if (padded && width < rhs_l) width = rhs_l;
  }
  const std::intmax_t end = rhs_value;

  // mkseq: the step takes the direction of the range; ranges whose size
  // overflows are no sequence.
  if (incr == 0) incr = 1;
  if (start > end && incr > 0) {
    incr = -incr;
  } else if (start < end && incr < 0) {
    if (incr == std::numeric_limits<std::intmax_t>::min()) return result;
    incr = -incr;
  }
  // |end - start| and |incr|, exactly, as unsigned numbers.
  const auto u_start = static_cast<std::uintmax_t>(start);
  const auto u_end = static_cast<std::uintmax_t>(end);
  const std::uintmax_t distance = start <= end ? u_end - u_start : u_start - u_end;
  if (distance > static_cast<std::uintmax_t>(std::numeric_limits<std::intmax_t>::max() - 2)) {
    return result;
  }
  const auto u_incr = static_cast<std::uintmax_t>(incr);
  const std::uintmax_t step = incr < 0 ? std::uintmax_t{0} - u_incr : u_incr;
  const std::uintmax_t gaps = distance / step;
  if (gaps > static_cast<std::uintmax_t>(std::numeric_limits<int>::max() - 3)) return result;
  if (gaps + 1 > kMaxBraceWords) {
    result.kind = Sequence::Kind::kTooMany;
    return result;
  }
  result.kind = Sequence::Kind::kWords;
  std::intmax_t n = start;
  for (std::uintmax_t i = 0; i <= gaps; ++i) {
    if (lhs_type == Type::kChar) {
      result.words.emplace_back(1, static_cast<char>(n));
    } else if (padded) {
      // bash prints a padded term as an int with printf's "%0*d": zeros
      // after the sign up to the width.
      const int term = static_cast<int>(n);
      std::string digits = std::to_string(term);
      const std::size_t sign = term < 0 ? 1 : 0;
      const auto wide = static_cast<std::size_t>(width);
      if (digits.size() < wide) digits.insert(sign, wide - digits.size(), '0');
      result.words.push_back(std::move(digits));
    } else {
      result.words.push_back(std::to_string(n));
    }
    if (i < gaps) n += incr;
  }
  return result;
}

class BraceExpander {
 public:
  explicit BraceExpander(const Word& word) : word_(word) {
    for (std::size_t i = 0; i < word.parts.size(); ++i) {
      const WordPart& part = word.parts[i];
      if (part.kind == PartKind::kLiteral) {
        for (const char c : part.text) units_.push_back(Unit{c, kText});
      } else {
        units_.push_back(Unit{0, static_cast<int>(i)});
      }
    }
    const std::size_t n = units_.size();
    // The "}" that closes each "{", as a stack pairs them; a "}" with no
    // open "{" closes nothing.
    match_.assign(n, kNone);
    std::vector<std::size_t> open;
    for (std::size_t t = 0; t < n; ++t) {
      if (Is(t, '{')) {
        open.push_back(t);
      } else if (Is(t, '}') && !open.empty()) {
        match_[open.back()] = t;
        open.pop_back();
      }
    }
    // Scanning on from a unit at the group level means stepping over each
    // nested group whole. first_separator_[t] is the first comma or ".."
    // met that way from t, first_close_[t] the first "}", as bash's
    // brace_gobbler finds them.
    first_separator_.assign(n + 1, kNone);
    first_close_.assign(n + 1, kNone);
    comma_count_.assign(n + 1, 0);
    for (std::size_t t = n; t-- > 0;) {
      const std::size_t next = Next(t);
      const std::size_t after = next < n ? next : n;
      first_separator_[t] = IsSeparator(t) ? t : first_separator_[after];
      first_close_[t] = Is(t, '}') ? t : first_close_[after];
    }
    for (std::size_t t = 0; t < n; ++t)
      comma_count_[t + 1] = comma_count_[t] + (Is(t, ',') ? 1 : 0);
  }

  std::vector<Word> Run() {
    std::optional<Words> words = Expand(0, units_.size(), 0);
    if (!words || !expanded_) return {word_};
    std::vector<Word> result;
    result.reserve(words->size());
    for (Pieces& pieces : *words) {
      Word out;
      for (Piece& piece : pieces) {
        if (piece.atom == kText || piece.atom == kQuotedNothing) {
          WordPart part;
          part.kind = piece.atom == kText ? PartKind::kLiteral : PartKind::kQuoted;
          part.text = std::move(piece.text);
          out.parts.push_back(std::move(part));
        } else {
          out.parts.push_back(word_.parts[static_cast<std::size_t>(piece.atom)]);
        }
      }
      result.push_back(std::move(out));
    }
    return result;
  }

 private:
  bool Is(std::size_t t, char c) const {
    return t < units_.size() && units_[t].atom == kText && units_[t].byte == c;
  }

  bool IsBlank(std::size_t t) const { return Is(t, ' ') || Is(t, '\t') || Is(t, '\n'); }

  // The next unit at the same level: past the whole of a nested group.
  std::size_t Next(std::size_t t) const {
    if (!Is(t, '{')) return t + 1;
    return match_[t] == kNone ? kNone : match_[t] + 1;
  }

  // A comma, or the first dot of ".." not followed by "}", makes a group.
  bool IsSeparator(std::size_t t) const {
    if (Is(t, ',')) return true;
    return Is(t, '.') && Is(t + 1, '.') && !Is(t + 2, '}');
  }

  // The first valid brace group in [from, hi), as bash's brace_expand looks
  // for one: an open brace, a separator at its level, then a close brace.
  // bash reads the text from `from` as a string of its own, so a "{" right
  // at `from` (or after a blank) followed by "}" (or a blank, or the end)
  // is passed over.
  std::optional<std::pair<std::size_t, std::size_t>> FindGroup(std::size_t from,
                                                               std::size_t hi) const {
    for (std::size_t p = from; p < hi; ++p) {
      if (!Is(p, '{')) continue;
      if ((p == from || IsBlank(p - 1)) && (p + 1 == hi || IsBlank(p + 1) || Is(p + 1, '}')))
        continue;
      if (p + 1 >= hi) continue;
      const std::size_t separator = first_separator_[p + 1];
      if (separator == kNone || separator >= hi) continue;
      const std::size_t close = first_close_[separator];
      if (close == kNone || close >= hi) continue;
      return std::make_pair(p, close);
    }
    return std::nullopt;
  }

  void AppendUnits(Pieces& word, std::size_t from, std::size_t to) const {
    std::string text;
    for (std::size_t t = from; t < to; ++t) {
      if (units_[t].atom == kText) {
        text += units_[t].byte;
        continue;
      }
      AppendText(word, text);
      text.clear();
      word.push_back(Piece{units_[t].atom, {}});
    }
    AppendText(word, text);
  }

  // The words of [lo, hi), or no value when they would be too many. `depth`
  // counts the groups around it: each adds a word at least, so past
  // kMaxBraceWords of them the words are too many anyway.
  std::optional<Words> Expand(std::size_t lo, std::size_t hi, std::size_t depth) {
    if (depth >= kMaxBraceWords) return std::nullopt;
    Words result(1);
    std::size_t literal_from = lo;
    std::size_t from = lo;
    while (const auto group = FindGroup(from, hi)) {
      const auto [open, close] = *group;
      from = close + 1;
      Words alternatives;
      if (comma_count_[close] == comma_count_[open + 1]) {
        // No comma inside at all: a sequence, or the group stays as written.
        std::string text;
        bool literal = true;
        for (std::size_t t = open + 1; t < close && literal; ++t) {
          literal = units_[t].atom == kText;
          text += units_[t].byte;
        }
        if (!literal) continue;
        Sequence sequence = MakeSequence(text);
        if (sequence.kind == Sequence::Kind::kNotSequence) continue;
        if (sequence.kind == Sequence::Kind::kTooMany) return std::nullopt;
        for (const std::string& term : sequence.words) {
          Pieces word;
          if (term == "\\") {
            word.push_back(Piece{kQuotedNothing, {}});
          } else {
            AppendText(word, term);
          }
          alternatives.push_back(std::move(word));
        }
      } else {
        // The alternatives between the commas at the group's own level
        // (bash splits there even when the separator that made the group
        // valid was a ".."), each expanded in turn.
        std::size_t piece_from = open + 1;
        for (std::size_t t = open + 1;; t = Next(t)) {
          if (t >= close || Is(t, ',')) {
            std::optional<Words> piece = Expand(piece_from, t < close ? t : close, depth + 1);
            if (!piece || alternatives.size() + piece->size() > kMaxBraceWords) return std::nullopt;
            for (Pieces& word : *piece) alternatives.push_back(std::move(word));
            if (t >= close) break;
            piece_from = t + 1;
          }
        }
      }
      expanded_ = true;
      for (Pieces& word : result) AppendUnits(word, literal_from, open);
      literal_from = close + 1;
      if (alternatives.size() == 1) {
        for (Pieces& word : result) AppendPieces(word, alternatives.front());
        continue;
      }
      if (result.size() * alternatives.size() > kMaxBraceWords) return std::nullopt;
      Words product;
      product.reserve(result.size() * alternatives.size());
      for (const Pieces& head : result) {
        for (const Pieces& tail : alternatives) {
          Pieces word = head;
          AppendPieces(word, tail);
          product.push_back(std::move(word));
        }
      }
      result = std::move(product);
    }
    for (Pieces& word : result) AppendUnits(word, literal_from, hi);
    return result;
  }

  const Word& word_;
  std::vector<Unit> units_;
  std::vector<std::size_t> match_;
  std::vector<std::size_t> first_separator_;
  std::vector<std::size_t> first_close_;
  std::vector<std::size_t> comma_count_;
  bool expanded_ = false;
};

}  // namespace

std::vector<Word> ExpandBraces(const Word& word) { return BraceExpander(word).Run(); }

}  // namespace ostrel::shell
