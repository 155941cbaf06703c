// SPDX-License-Identifier: Apache-2.0
// The string operations of ${…} as bash 5.2 makes them, on bytes (bash in
// the C locale). A pattern is compiled into a row of tokens, each a set of
// the bytes it takes or a star; matching is an automaton walked one byte at
// a time, so that no pattern costs more than the text's length times its
// own.
#include "shell/parameter_ops.h"

#include <algorithm>
#include <bitset>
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

// The most work one operation may do, counted as value bytes times pattern
// bytes; past it, and for a result longer than it, there is no value.
constexpr std::size_t kBudget = std::size_t{1} << 22;
// The most automaton steps (states visited) one operation may take.
constexpr std::size_t kStepBudget = std::size_t{1} << 26;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

using ByteSet = std::bitset<256>;

struct Token {
  bool star = false;
  ByteSet bytes;  // when not a star: the bytes the token takes
};

std::size_t Byte(char c) { return static_cast<unsigned char>(c); }

ByteSet Single(char c) {
  ByteSet set;
  set.set(Byte(c));
  return set;
}

// The ASCII bytes of a [:name:] class; no value for a name bash does not know.
std::optional<ByteSet> CharacterClass(std::string_view name) {
  auto make = [](auto&& in) {
    ByteSet set;
    for (int c = 0; c < 128; ++c) {
      if (in(c)) set.set(static_cast<std::size_t>(c));
    }
    return set;
  };
  auto upper = [](int c) { return c >= 'A' && c <= 'Z'; };
  auto lower = [](int c) { return c >= 'a' && c <= 'z'; };
  auto digit = [](int c) { return c >= '0' && c <= '9'; };
  auto alpha = [&](int c) { return upper(c) || lower(c); };
  auto graph = [](int c) { return c > ' ' && c < 127; };
  if (name == "alpha") return make(alpha);
  if (name == "digit") return make(digit);
  if (name == "alnum") return make([&](int c) { return alpha(c) || digit(c); });
  if (name == "upper") return make(upper);
  if (name == "lower") return make(lower);
  if (name == "space") return make([](int c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  if (name == "blank") return make([](int c) { return c == ' ' || c == '\t'; });
  if (name == "punct") return make([&](int c) { return graph(c) && !alpha(c) && !digit(c); });
  if (name == "print") return make([&](int c) { return graph(c) || c == ' '; });
  if (name == "graph") return make(graph);
  if (name == "cntrl") return make([](int c) { return c < ' ' || c == 127; });
  if (name == "xdigit") {
    return make(
        [&](int c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
  }
  if (name == "word") return make([&](int c) { return alpha(c) || digit(c) || c == '_'; });
  if (name == "ascii") return make([](int) { return true; });
  return std::nullopt;
}

// A bracket expression that starts at pattern[at] == '[': the bytes it takes
// and where it ends, or no value when it is not closed (then "[" is itself).
std::optional<std::pair<ByteSet, std::size_t>> Bracket(std::string_view pattern, std::size_t at) {
  const std::size_t n = pattern.size();
  std::size_t j = at + 1;
  bool negate = false;
  if (j < n && (pattern[j] == '!' || pattern[j] == '^')) {
    negate = true;
    ++j;
  }
  ByteSet set;
  bool first = true;
  // One byte of a range: a byte, a backslash-escaped byte or [.x.]. Sets
  // `ok` false for something else (a class, or a collating name that is
  // not one byte).
  auto element = [&](std::size_t& k, bool& ok) -> char {
    ok = true;
    const char c = pattern[k];
    if (c == '\\' && k + 1 < n) {
      k += 2;
      return pattern[k - 1];
    }
    if (c == '[' && k + 1 < n && pattern[k + 1] == '.') {
      const std::size_t close = pattern.find(".]", k + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = pattern.substr(k + 2, close - (k + 2));
        k = close + 2;
        ok = name.size() == 1;
        return ok ? name[0] : '\0';
      }
    }
    ++k;
    return c;
  };
  while (true) {
    if (j >= n) return std::nullopt;
    const char c = pattern[j];
    if (c == ']' && !first) {
      if (negate) set.flip();
      return std::make_pair(set, j + 1);
    }
    first = false;
    if (c == '[' && j + 1 < n && (pattern[j + 1] == ':' || pattern[j + 1] == '=')) {
      const char kind = pattern[j + 1];
      const std::size_t close = pattern.find(std::string{kind, ']'}, j + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = pattern.substr(j + 2, close - (j + 2));
        j = close + 2;
        if (kind == ':') {
          // A class bash does not know takes no byte.
          if (const std::optional<ByteSet> bytes = CharacterClass(name)) set |= *bytes;
        } else if (name.size() == 1) {
          set.set(Byte(name[0]));
        }
        continue;
      }
    }
    bool ok = true;
    const char low = element(j, ok);
    if (!ok) continue;
    // "-" between two bytes makes a range; before "]" it is itself.
    if (j + 1 < n && pattern[j] == '-' && pattern[j + 1] != ']') {
      std::size_t k = j + 1;
      bool high_ok = true;
      const char high = element(k, high_ok);
      j = k;
      if (!high_ok) continue;
      for (std::size_t b = Byte(low); b <= Byte(high); ++b) set.set(b);
      continue;
    }
    set.set(Byte(low));
  }
}

std::vector<Token> Compile(std::string_view pattern) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '*') {
      if (tokens.empty() || !tokens.back().star) tokens.push_back(Token{true, {}});
      ++i;
    } else if (c == '?') {
      tokens.push_back(Token{false, ByteSet().set()});
      ++i;
    } else if (c == '\\') {
      // A trailing backslash is itself.
      if (i + 1 < pattern.size()) ++i;
      tokens.push_back(Token{false, Single(pattern[i])});
      ++i;
    } else if (c == '[') {
      if (auto bracket = Bracket(pattern, i)) {
        tokens.push_back(Token{false, bracket->first});
        i = bracket->second;
      } else {
        tokens.push_back(Token{false, Single(c)});
        ++i;
      }
    } else {
      tokens.push_back(Token{false, Single(c)});
      ++i;
    }
  }
  return tokens;
}

// Whole-text match, greedy with a return to the last star: each token takes
// one byte, so this finds a match when there is one, in at most
// text × tokens steps.
bool Matches(const std::vector<Token>& tokens, std::string_view text) {
  const std::size_t m = tokens.size();
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = kNone;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < m && tokens[p].star) {
      star = p++;
      star_text = t;
    } else if (p < m && tokens[p].bytes.test(Byte(text[t]))) {
      ++p;
      ++t;
    } else if (star != kNone) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < m && tokens[p].star) ++p;
  return p == m;
}

// The pattern's automaton: state j has matched the first j tokens. Each
// live state holds the earliest text position a match through it started
// at, which is all a leftmost match needs: of two runs in the same state,
// the one that started first can do whatever the other can.
class Automaton {
 public:
  Automaton(const std::vector<Token>& tokens, std::size_t* steps)
      : tokens_(tokens), steps_(steps), starts_(tokens.size() + 1, kNone), next_(starts_) {}

  std::size_t accepting() const { return tokens_.size(); }
  std::size_t Start(std::size_t state) const { return starts_[state]; }
  bool Alive() const { return live_ > 0; }

  // Forgets every run.
  void Reset() {
    std::fill(starts_.begin(), starts_.end(), kNone);
    live_ = 0;
  }

  // Begins a match at text position `at`.
  void Begin(std::size_t at) {
    starts_[0] = std::min(starts_[0], at);
    Close(starts_);
    Count();
  }

  // Forgets the runs that started after `at`.
  void Prune(std::size_t at) {
    for (std::size_t& start : starts_) {
      if (start != kNone && start > at) start = kNone;
    }
    Count();
  }

  // Takes one byte; false once the step budget is spent.
  bool Step(char c) {
    const std::size_t m = tokens_.size();
    *steps_ += m + 1;
    if (*steps_ > kStepBudget) return false;
    std::fill(next_.begin(), next_.end(), kNone);
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t start = starts_[j];
      if (start == kNone) continue;
      if (tokens_[j].star) {
        next_[j] = std::min(next_[j], start);
      } else if (tokens_[j].bytes.test(Byte(c))) {
        next_[j + 1] = std::min(next_[j + 1], start);
      }
    }
    Close(next_);
    std::swap(starts_, next_);
    Count();
    return true;
  }

 private:
  // A star may take nothing: being before it is being after it too.
  void Close(std::vector<std::size_t>& states) const {
    for (std::size_t j = 0; j < tokens_.size(); ++j) {
      if (states[j] != kNone && tokens_[j].star) states[j + 1] = std::min(states[j + 1], states[j]);
    }
  }

  void Count() {
    live_ = 0;
    for (const std::size_t start : starts_) live_ += start != kNone ? 1 : 0;
  }

  const std::vector<Token>& tokens_;
  std::size_t* steps_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> next_;
  std::size_t live_ = 0;
};

// The length of the shortest or longest prefix of `text` that the tokens
// match; no length when none does; `ok` false when the budget ran out.
std::optional<std::size_t> PrefixMatch(const std::vector<Token>& tokens, std::string_view text,
                                       bool longest, std::size_t& steps, bool& ok) {
  ok = true;
  Automaton automaton(tokens, &steps);
  automaton.Begin(0);
  std::optional<std::size_t> found;
  for (std::size_t i = 0;; ++i) {
    if (automaton.Start(automaton.accepting()) != kNone) {
      found = i;
      if (!longest) return found;
    }
    if (i == text.size() || !automaton.Alive()) return found;
    if (!automaton.Step(text[i])) {
      ok = false;
      return std::nullopt;
    }
  }
}

// The same for suffixes: the pattern read backwards on the text read backwards.
std::optional<std::size_t> SuffixMatch(const std::vector<Token>& tokens, std::string_view text,
                                       bool longest, std::size_t& steps, bool& ok) {
  const std::vector<Token> reversed(tokens.rbegin(), tokens.rend());
  const std::string backwards(text.rbegin(), text.rend());
  return PrefixMatch(reversed, backwards, longest, steps, ok);
}

// The leftmost match at or after `from`, longest at its start, as
// [begin, end); `ok` false when the budget ran out.
std::optional<std::pair<std::size_t, std::size_t>> FindMatch(Automaton& automaton,
                                                             std::string_view text,
                                                             std::size_t from, bool& ok) {
  ok = true;
  automaton.Reset();
  std::size_t best_begin = kNone;
  std::size_t best_end = 0;
  for (std::size_t i = from;; ++i) {
    if (best_begin == kNone) automaton.Begin(i);
    const std::size_t start = automaton.Start(automaton.accepting());
    if (start != kNone && start <= best_begin) {
      best_begin = start;
      best_end = i;
    }
    if (best_begin != kNone) automaton.Prune(best_begin);
    if (i == text.size() || (best_begin != kNone && !automaton.Alive())) break;
    if (!automaton.Step(text[i])) {
      ok = false;
      return std::nullopt;
    }
  }
  if (best_begin == kNone) return std::nullopt;
  return std::make_pair(best_begin, best_end);
}

bool WithinBudget(std::string_view value, std::string_view pattern) {
  return value.size() <= kBudget / std::max<std::size_t>(pattern.size(), 1);
}

// The replacement for one match: "\x" is x, an unescaped "&" the matched
// text, a trailing backslash itself.
void AppendReplacement(std::string& out, std::string_view replacement, std::string_view matched) {
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c == '\\' && i + 1 < replacement.size()) {
      out += replacement[++i];
    } else if (c == '&') {
      out += matched;
    } else {
      out += c;
    }
  }
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view text) {
  return Matches(Compile(pattern), text);
}

std::optional<std::string> RemovePattern(std::string_view value, std::string_view pattern,
                                         ParameterOp op) {
  if (!WithinBudget(value, pattern)) return std::nullopt;
  const std::vector<Token> tokens = Compile(pattern);
  std::size_t steps = 0;
  bool ok = true;
  std::optional<std::size_t> length;
  switch (op) {
    case ParameterOp::kRemoveShortPrefix:
    case ParameterOp::kRemoveLongPrefix:
      length = PrefixMatch(tokens, value, op == ParameterOp::kRemoveLongPrefix, steps, ok);
      if (!ok) return std::nullopt;
      return std::string(value.substr(length.value_or(0)));
    case ParameterOp::kRemoveShortSuffix:
    case ParameterOp::kRemoveLongSuffix:
      length = SuffixMatch(tokens, value, op == ParameterOp::kRemoveLongSuffix, steps, ok);
      if (!ok) return std::nullopt;
      return std::string(value.substr(0, value.size() - length.value_or(0)));
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ReplacePattern(std::string_view value, std::string_view pattern,
                                          std::string_view replacement, ParameterOp op) {
  if (!WithinBudget(value, pattern)) return std::nullopt;
  const std::vector<Token> tokens = Compile(pattern);
  std::size_t steps = 0;
  bool ok = true;
  std::string out;
  switch (op) {
    case ParameterOp::kReplacePrefix: {
      // An empty pattern matches the empty prefix: the replacement goes first.
      const std::optional<std::size_t> length = PrefixMatch(tokens, value, true, steps, ok);
      if (!ok) return std::nullopt;
      if (!length) return std::string(value);
      AppendReplacement(out, replacement, value.substr(0, *length));
      out += value.substr(*length);
      break;
    }
    case ParameterOp::kReplaceSuffix: {
      const std::optional<std::size_t> length = SuffixMatch(tokens, value, true, steps, ok);
      if (!ok) return std::nullopt;
      if (!length) return std::string(value);
      const std::size_t begin = value.size() - *length;
      out += value.substr(0, begin);
      AppendReplacement(out, replacement, value.substr(begin));
      break;
    }
    case ParameterOp::kReplaceFirst:
    case ParameterOp::kReplaceAll: {
      // An empty pattern replaces nothing; on an empty value a pattern that
      // matches the empty text is replaced once.
      if (pattern.empty()) return std::string(value);
      if (value.empty()) {
        if (Matches(tokens, value)) AppendReplacement(out, replacement, value);
        break;
      }
      Automaton automaton(tokens, &steps);
      std::size_t from = 0;
      while (from < value.size()) {
        const auto match = FindMatch(automaton, value, from, ok);
        if (!ok) return std::nullopt;
        if (!match) break;
        const auto [begin, end] = *match;
        out += value.substr(from, begin - from);
        AppendReplacement(out, replacement, value.substr(begin, end - begin));
        from = end;
        // After an empty match one byte is taken as it is.
        if (begin == end && from < value.size()) out += value[from++];
        if (out.size() > kBudget) return std::nullopt;
        if (op == ParameterOp::kReplaceFirst) break;
      }
      out += value.substr(from);
      break;
    }
    default:
      return std::nullopt;
  }
  if (out.size() > kBudget) return std::nullopt;
  return out;
}

std::optional<std::string> ChangeCase(std::string_view value, std::string_view pattern,
                                      ParameterOp op) {
  bool all = false;
  enum class Change : std::uint8_t { kUpper, kLower, kToggle } change = Change::kUpper;
  switch (op) {
    case ParameterOp::kUpperAll:
      all = true;
      [[fallthrough]];
    case ParameterOp::kUpperFirst:
      change = Change::kUpper;
      break;
    case ParameterOp::kLowerAll:
      all = true;
      [[fallthrough]];
    case ParameterOp::kLowerFirst:
      change = Change::kLower;
      break;
    case ParameterOp::kToggleAll:
      all = true;
      [[fallthrough]];
    case ParameterOp::kToggleFirst:
      change = Change::kToggle;
      break;
    default:
      return std::nullopt;
  }
  // Each byte is matched on its own: which bytes the pattern takes.
  std::string out(value);
  // The "first" forms look at the first byte only.
  const std::size_t count = all ? out.size() : std::min<std::size_t>(out.size(), 1);
  ByteSet takes;
  if (pattern.empty()) {
    takes.set();
  } else {
    ByteSet present;
    for (std::size_t i = 0; i < count; ++i) present.set(Byte(out[i]));
    if (present.count() > kBudget / pattern.size()) return std::nullopt;
    const std::vector<Token> tokens = Compile(pattern);
    for (std::size_t b = 0; b < 256; ++b) {
      if (!present.test(b)) continue;
      const char c = static_cast<char>(b);
      takes[b] = Matches(tokens, std::string_view(&c, 1));
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    char& c = out[i];
    if (!takes.test(Byte(c))) continue;
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    if (lower && change != Change::kLower) {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (upper && change != Change::kUpper) {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::optional<std::string> Substring(std::string_view value, std::int64_t offset,
                                     std::optional<std::int64_t> length) {
  const auto size = static_cast<std::int64_t>(value.size());
  // A negative offset counts from the end; one outside the value gives
  // nothing (bash's empty expansion, not an error).
  std::int64_t begin = offset;
  if (begin < 0) begin += size;
  if (begin < 0 || begin > size) return std::string();
  std::int64_t end = size;
  if (length) {
    if (*length < 0) {
      end = *length + size;
      // bash: "substring expression < 0".
      if (end < begin) return std::nullopt;
    } else {
      end = *length > size - begin ? size : begin + *length;
    }
  }
  return std::string(
      value.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace ostrel::shell
