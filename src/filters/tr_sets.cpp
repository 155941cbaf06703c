// SPDX-License-Identifier: Apache-2.0
// tr's sets: backslash escapes, ranges, [:class:], [=c=] and [c*n], each
// byte in the order written, classes in ascending byte order.
#include "filters/tr_sets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/ascii.h"

namespace ostrel::filters {
namespace {

constexpr std::array<std::pair<char, char>, 7> kEscapes = {{
    {'a', '\a'},
    {'b', '\b'},
    {'f', '\f'},
    {'n', '\n'},
    {'r', '\r'},
    {'t', '\t'},
    {'v', '\v'},
}};

constexpr int kBytes = 256;

bool InClass(std::string_view name, int c) {
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  const bool print = c >= 0x20 && c < 0x7f;
  const bool graph = print && c != ' ';
  if (name == "alnum") return upper || lower || digit;
  if (name == "alpha") return upper || lower;
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "cntrl") return c < 0x20 || c == 0x7f;
  if (name == "digit") return digit;
  if (name == "graph") return graph;
  if (name == "lower") return lower;
  if (name == "print") return print;
  if (name == "punct") return graph && !upper && !lower && !digit;
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "upper") return upper;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return false;
}

constexpr std::array<std::string_view, 12> kClasses = {
    "alnum", "alpha", "blank", "cntrl", "digit", "graph",
    "lower", "print", "punct", "space", "upper", "xdigit",
};

// A byte of a set as written, and whether a backslash quoted it.
struct Written {
  char byte;
  bool quoted;
};

std::vector<Written> Unescaped(std::string_view text) {
  std::vector<Written> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back({text[i], false});  // a last backslash stands for itself
      continue;
    }
    const char c = text[++i];
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      for (int digits = 1;
           digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
           ++digits) {
        const int next = value * 8 + (text[i + 1] - '0');
        if (next >= kBytes) break;  // \NNN past 0377 takes two digits
        value = next;
        ++i;
      }
      out.push_back({static_cast<char>(value), true});
      continue;
    }
    char byte = c;
    for (const auto& [letter, escaped] : kEscapes) {
      if (c == letter) byte = escaped;
    }
    out.push_back({byte, true});
  }
  return out;
}

bool Is(const std::vector<Written>& text, std::size_t i, char c) {
  return i < text.size() && !text[i].quoted && text[i].byte == c;
}

// An expanded set, with where its case classes start (for the alignment
// that translating between them needs) and its one fill, if any.
struct Expanded {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::string_view>> case_classes;
  bool has_class = false;
  bool has_other_class = false;  // a class but [:upper:] and [:lower:]
  bool ends_with_class = false;
  bool has_repeat = false;  // [c*n] or [c*]
  bool has_equivalence = false;
  std::optional<std::size_t> fill_at;
  char fill_byte = 0;
};

// A repeat count: octal with a leading 0, else decimal; empty is a fill.
std::optional<std::uint64_t> RepeatCount(const std::vector<Written>& text, std::size_t from,
                                         std::size_t to) {
  if (from == to) return std::nullopt;
  const std::uint64_t base = text[from].byte == '0' ? 8 : 10;
  std::uint64_t count = 0;
  for (std::size_t k = from; k < to; ++k) {
    const char c = text[k].byte;
    if (!ascii::IsDigit(c) || static_cast<std::uint64_t>(c - '0') >= base) return 0xffff'ffff;
    count = count * base + static_cast<std::uint64_t>(c - '0');
    if (count > 0xffff) return 0xffff'ffff;
  }
  return count;
}

// Limits what a set may expand to; tr's sets are short in practice.
constexpr std::size_t kMostSetBytes = 1 << 16;

std::optional<Expanded> Expand(std::string_view text, bool second) {
  const std::vector<Written> w = Unescaped(text);
  Expanded out;
  for (std::size_t i = 0; i < w.size();) {
    out.ends_with_class = false;
    if (Is(w, i, '[') && Is(w, i + 1, ':')) {
      std::size_t end = i + 2;
      while (end + 1 < w.size() && !(Is(w, end, ':') && Is(w, end + 1, ']'))) ++end;
      if (end + 1 < w.size()) {
        std::string name;
        for (std::size_t k = i + 2; k < end; ++k) name += w[k].byte;
        const auto* known = std::find(kClasses.begin(), kClasses.end(), name);
        if (known == kClasses.end()) return std::nullopt;
        if (*known == "upper" || *known == "lower") {
          out.case_classes.emplace_back(out.bytes.size(), *known);
        } else {
          out.has_other_class = true;
        }
        out.has_class = true;
        for (int c = 0; c < kBytes; ++c) {
          if (InClass(*known, c)) out.bytes += static_cast<char>(c);
        }
        out.ends_with_class = true;
        i = end + 2;
        continue;
      }
    }
    if (Is(w, i, '[') && Is(w, i + 1, '=') && Is(w, i + 3, '=') && Is(w, i + 4, ']')) {
      out.has_equivalence = true;
      out.bytes += w[i + 2].byte;
      i += 5;
      continue;
    }
    if (Is(w, i, '[') && i + 2 < w.size() && Is(w, i + 2, '*')) {
      std::size_t end = i + 3;
      while (end < w.size() && !Is(w, end, ']')) ++end;
      if (end < w.size()) {
        if (!second) return std::nullopt;  // no repeats in the first set
        out.has_repeat = true;
        const std::optional<std::uint64_t> count = RepeatCount(w, i + 3, end);
        if (!count || *count == 0) {
          if (out.fill_at) return std::nullopt;  // one fill at most
          out.fill_at = out.bytes.size();
          out.fill_byte = w[i + 1].byte;
        } else {
          if (*count > kMostSetBytes) return std::nullopt;
          out.bytes.append(static_cast<std::size_t>(*count), w[i + 1].byte);
        }
        i = end + 1;
        continue;
      }
    }
    if (Is(w, i + 1, '-') && i + 2 < w.size()) {
      const auto low = static_cast<unsigned char>(w[i].byte);
      const auto high = static_cast<unsigned char>(w[i + 2].byte);
      if (low > high) return std::nullopt;  // a range in reverse order
      for (unsigned c = low; c <= high; ++c) out.bytes += static_cast<char>(c);
      i += 3;
      continue;
    }
    out.bytes += w[i].byte;
    ++i;
  }
  if (out.bytes.size() > kMostSetBytes) return std::nullopt;
  return out;
}

std::size_t ComplementSize(std::string_view set) {
  std::array<bool, kBytes> in{};
  for (const char c : set) in[static_cast<unsigned char>(c)] = true;
  std::size_t size = 0;
  for (const bool b : in) size += b ? 0 : 1;
  return size;
}

}  // namespace

std::optional<TrSets> ExpandTrSets(const TrOperands& operands) {
  const bool translating = !operands.delete_set && operands.set2.has_value();
  // Which operands the options take: -d one (two with -s), -s one or two,
  // translating two.
  if (operands.delete_set && operands.squeeze != operands.set2.has_value()) return std::nullopt;
  if (!operands.delete_set && !operands.squeeze && !operands.set2) return std::nullopt;
  const std::optional<Expanded> set1 = Expand(operands.set1, false);
  if (!set1) return std::nullopt;
  TrSets sets{set1->bytes, {}};
  if (!operands.set2) return sets;
  std::optional<Expanded> set2 = Expand(*operands.set2, true);
  if (!set2) return std::nullopt;
  if (translating) {
    if (set2->has_equivalence) return std::nullopt;
    // Only [:upper:] and [:lower:] may be in the second set, where the first
    // has one of them.
    if (set2->has_other_class) return std::nullopt;
    for (const auto& case_class : set2->case_classes) {
      const std::size_t at = case_class.first;
      const bool aligned = std::any_of(set1->case_classes.begin(), set1->case_classes.end(),
                                       [at](const auto& c) { return c.first == at; });
      if (!aligned || set2->fill_at) return std::nullopt;
    }
  } else if (set2->has_repeat) {
    return std::nullopt;  // repeats only where the second set is translated into
  }
  const std::size_t domain = operands.complement ? ComplementSize(set1->bytes) : set1->bytes.size();
  if (set2->fill_at) {
    const std::size_t fill = domain > set2->bytes.size() ? domain - set2->bytes.size() : 0;
    set2->bytes.insert(*set2->fill_at, fill, set2->fill_byte);
  }
  if (translating && set2->bytes.empty()) return std::nullopt;
  // Padding the second set repeats its last byte, which a class does not
  // name.
  if (translating && set2->ends_with_class && set2->bytes.size() < domain) {
    return std::nullopt;
  }
  if (translating && operands.complement && set1->has_class) {
    // Complemented classes must all map to one byte.
    if (set2->bytes.find_first_not_of(set2->bytes[0]) != std::string::npos) return std::nullopt;
  }
  sets.set2 = std::move(set2->bytes);
  return sets;
}

}  // namespace ostrel::filters
