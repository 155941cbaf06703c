// SPDX-License-Identifier: Apache-2.0
#include "shell/characters.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "shell/parameter_ops.h"

namespace ostrel::shell {
namespace {

// Where each character of UTF-8 text starts, and the end: bash counts
// characters, not bytes, in the UTF-8 locales the hosts run it in. A byte
// that starts no valid character counts as one.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  std::size_t continuations = 0;  // that the character begun still takes
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (continuations > 0 && (byte & 0xC0) == 0x80) {
      --continuations;
      continue;
    }
    starts.push_back(i);
    continuations = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
  }
  starts.push_back(text.size());
  return starts;
}

// ${v:offset:length} counted in characters.
std::optional<std::string> SubstringOfCharacters(std::string_view text, std::int64_t offset,
                                                 std::optional<std::int64_t> length) {
  const std::vector<std::size_t> starts = CharacterStarts(text);
  const auto count = static_cast<std::int64_t>(starts.size() - 1);
  if (count == static_cast<std::int64_t>(text.size())) return Substring(text, offset, length);
  // The same cut made on one byte a character, mapped back.
  const std::string units(static_cast<std::size_t>(count), 'x');
  if (offset < 0 && offset + count >= 0) offset += count;
  const std::optional<std::string> cut = Substring(units, offset, length);
  if (!cut) return std::nullopt;
  if (cut->empty()) return std::string();
  const auto first = static_cast<std::size_t>(offset);
  const std::size_t last = first + cut->size();
  return std::string(text.substr(starts[first], starts[last] - starts[first]));
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Code points whose case a UTF-8 locale changes and that are not mapped
// here: a case change of text holding one has no value.
struct CodePointRange {
  char32_t first;
  char32_t last;
};
constexpr std::array<CodePointRange, 9> kCasedUnmapped = {{
    {0x00DF, 0x00DF},
    {0x00FF, 0x024F},
    {0x0370, 0x058F},
    {0x10A0, 0x10FF},
    {0x13A0, 0x13FF},
    {0x1E00, 0x1FFF},
    {0x2C00, 0x2D2F},
    {0xA640, 0xA7FF},
    {0xFF21, 0xFF5A},
}};
// Latin-1's letters: a capital and its small letter are 0x20 apart.
constexpr CodePointRange kLatin1Capitals = {0x00C0, 0x00DE};
constexpr char32_t kLatin1Times = 0x00D7;
constexpr char32_t kCaseDistance = 0x20;
constexpr char32_t kFirstCasedUnmappedPlane = 0x10400;

bool IsCasedUnmapped(char32_t c) {
  if (c >= kFirstCasedUnmappedPlane) return true;
  return std::any_of(kCasedUnmapped.begin(), kCasedUnmapped.end(),
                     [c](const CodePointRange& r) { return c >= r.first && c <= r.last; });
}

// The case change of one Latin-1 letter, ASCII ones included.
char32_t ChangeLetter(char32_t c, ParameterOp op) {
  const bool upper_op = op == ParameterOp::kUpperFirst || op == ParameterOp::kUpperAll;
  const bool lower_op = op == ParameterOp::kLowerFirst || op == ParameterOp::kLowerAll;
  const bool capital = (c >= 'A' && c <= 'Z') || (c >= kLatin1Capitals.first &&
                                                  c <= kLatin1Capitals.last && c != kLatin1Times);
  const bool small = (c >= 'a' && c <= 'z') || (c >= kLatin1Capitals.first + kCaseDistance &&
                                                c <= kLatin1Capitals.last + kCaseDistance &&
                                                c != kLatin1Times + kCaseDistance);
  if (capital && !upper_op) return c + kCaseDistance;
  if (small && !lower_op) return c - kCaseDistance;
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A case change of every letter (of the first character, for the First
// operators) of text with no pattern, as a UTF-8 locale makes it for ASCII
// and Latin-1; no value for text holding other letters with a case, whose
// mapping is the locale's.
std::optional<std::string> ChangeLetters(std::string_view text, ParameterOp op) {
  if (IsAscii(text)) return ChangeCase(text, "", op);
  const bool all =
      op == ParameterOp::kUpperAll || op == ParameterOp::kLowerAll || op == ParameterOp::kToggleAll;
  std::string out;
  const std::vector<std::size_t> starts = CharacterStarts(text);
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const std::string_view character = text.substr(starts[k], starts[k + 1] - starts[k]);
    const bool changes = all || k == 0;
    const auto lead = static_cast<unsigned char>(character[0]);
    // A byte that starts no character of two to four bytes passes as it is.
    const std::size_t expected = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (character.size() != expected || (expected == 2 && lead < 0xC2)) {
      out += character;
      continue;
    }
    char32_t c = expected == 1 ? lead : lead & (0x7F >> expected);
    for (std::size_t i = 1; i < character.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
    if (changes && IsCasedUnmapped(c)) return std::nullopt;
    if (!changes || c > 0xFF) {
      out += character;
      continue;
    }
    AppendUtf8(ChangeLetter(c, op), out);
  }
  return out;
}

// Texts whose characters stand one byte each: ASCII as it is, each other
// character as one byte of 0x80 and up, given in code-point order so that a
// range in a pattern still holds what it held. Bash matches patterns
// character by character in the UTF-8 locales the hosts run it in, which
// the byte matcher then does too.
class CharacterUnits {
 public:
  // No value past 128 distinct characters that are not ASCII, or for a
  // pattern with a [:class:], whose letters beyond ASCII are the locale's.
  static std::optional<CharacterUnits> Of(std::initializer_list<std::string_view> texts) {
    CharacterUnits units;
    for (const std::string_view text : texts) {
      if (text.find("[:") != std::string_view::npos) return std::nullopt;
    }
    for (const std::string_view text : texts) {
      const std::vector<std::size_t> starts = CharacterStarts(text);
      for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const std::string_view c = text.substr(starts[k], starts[k + 1] - starts[k]);
        if (static_cast<unsigned char>(c[0]) >= kFirstUnit) units.characters_.emplace_back(c);
      }
    }
    // UTF-8's byte order is its code-point order.
    std::sort(units.characters_.begin(), units.characters_.end());
    units.characters_.erase(std::unique(units.characters_.begin(), units.characters_.end()),
                            units.characters_.end());
    if (units.characters_.size() > kUnits) return std::nullopt;
    return units;
  }

  std::string ToUnits(std::string_view text) const {
    std::string out;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
      const std::string_view c = text.substr(starts[k], starts[k + 1] - starts[k]);
      if (static_cast<unsigned char>(c[0]) < kFirstUnit) {
        out += c;
        continue;
      }
      const auto at = std::lower_bound(characters_.begin(), characters_.end(), c);
      out += static_cast<char>(kFirstUnit + static_cast<std::size_t>(at - characters_.begin()));
    }
    return out;
  }

  std::string FromUnits(std::string_view units) const {
    std::string out;
    for (const char u : units) {
      const auto byte = static_cast<unsigned char>(u);
      const std::size_t unit = byte - kFirstUnit;
      if (byte < kFirstUnit || unit >= characters_.size()) {
        out += u;
      } else {
        out += characters_[unit];
      }
    }
    return out;
  }

 private:
  static constexpr unsigned kFirstUnit = 0x80;
  static constexpr std::size_t kUnits = 0x80;
  std::vector<std::string> characters_;
};

}  // namespace

std::size_t CharacterLength(std::string_view text) { return CharacterStarts(text).size() - 1; }

std::optional<std::string> CharacterSubstring(std::string_view text, std::int64_t offset,
                                              std::optional<std::int64_t> length) {
  return SubstringOfCharacters(text, offset, length);
}

std::optional<std::string> RemoveCharacters(std::string_view value, std::string_view pattern,
                                            ParameterOp op) {
  if (IsAscii(value)) return RemovePattern(value, pattern, op);
  const auto units = CharacterUnits::Of({value, pattern});
  if (!units) return std::nullopt;
  const std::optional<std::string> done =
      RemovePattern(units->ToUnits(value), units->ToUnits(pattern), op);
  if (!done) return std::nullopt;
  return units->FromUnits(*done);
}

std::optional<std::string> ReplaceCharacters(std::string_view value, std::string_view pattern,
                                             std::string_view replacement, ParameterOp op) {
  if (IsAscii(value)) return ReplacePattern(value, pattern, replacement, op);
  const auto units = CharacterUnits::Of({value, pattern, replacement});
  if (!units) return std::nullopt;
  const std::optional<std::string> done = ReplacePattern(
      units->ToUnits(value), units->ToUnits(pattern), units->ToUnits(replacement), op);
  if (!done) return std::nullopt;
  return units->FromUnits(*done);
}

std::optional<std::string> ChangeCharacterCase(std::string_view value, std::string_view pattern,
                                               ParameterOp op) {
  if (IsAscii(value)) return ChangeCase(value, pattern, op);
  if (!pattern.empty()) return std::nullopt;
  return ChangeLetters(value, op);
}

}  // namespace ostrel::shell
