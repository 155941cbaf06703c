// SPDX-License-Identifier: Apache-2.0
#include "tamper/text_scan.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "text/ascii.h"

namespace ostrel::tamper {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kLineBlanks = " \t";

bool IsNameByte(char c) { return ascii::IsLetterOrDigit(c) || c == '_' || c == '-'; }

std::size_t SkipAny(std::string_view text, std::size_t at, std::string_view bytes) {
  while (at < text.size() && bytes.find(text[at]) != std::string_view::npos) ++at;
  return at;
}

// Whether `value` stands at `at` and ends there.
bool ValueAt(std::string_view text, std::size_t at, std::string_view value) {
  if (text.substr(at, value.size()) != value) return false;
  const std::size_t end = at + value.size();
  return end == text.size() || !IsNameByte(text[end]) || !IsNameByte(value.back());
}

// Calls `found` with the position after each `separator` that follows a
// whole occurrence of `name` (JSON: in quotes; TOML: as a bare key or a
// dotted key's last part), until it returns true.
template <typename Found>
bool AfterEachKey(std::string_view text, std::string_view name, bool toml, char separator,
                  Found found) {
  std::string quoted;
  if (!toml) quoted += '"';
  quoted.append(name);
  if (!toml) quoted += '"';
  for (std::size_t at = text.find(quoted); at != std::string_view::npos;
       at = text.find(quoted, at + 1)) {
    if (toml && at > 0 && (IsNameByte(text[at - 1]) || text[at - 1] == '"')) continue;
    const std::size_t after = SkipAny(text, at + quoted.size(), kBlanks);
    if (after >= text.size() || text[after] != separator) continue;
    if (found(SkipAny(text, after + 1, kBlanks))) return true;
  }
  return false;
}

// A variable's value as a variables file writes it: to the end of the
// line, without the quotes around it or blanks after it.
std::string_view VariableValue(std::string_view text, std::size_t at) {
  std::string_view value = text.substr(at, text.find('\n', at) - at);
  while (!value.empty() && kBlanks.find(value.back()) != std::string_view::npos) {
    value.remove_suffix(1);
  }
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// The name of the member whose object holds the byte at `at`: the string
// before the ":" before the nearest "{" that is open there; none when the
// text holds no such name. Braces inside strings are not told apart: a
// setting is not where a key's text would put it.
std::optional<std::string_view> EnclosingName(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i-- > 0;) {
    if (text[i] == '}') ++depth;
    if (text[i] != '{') continue;
    if (depth-- > 0) continue;
    std::size_t colon = i;
    while (colon > 0 && kBlanks.find(text[colon - 1]) != std::string_view::npos) --colon;
    if (colon == 0 || text[colon - 1] != ':') return std::nullopt;
    std::size_t quote = colon - 1;
    while (quote > 0 && kBlanks.find(text[quote - 1]) != std::string_view::npos) --quote;
    if (quote == 0 || text[quote - 1] != '"' || quote < 2) return std::nullopt;
    const std::size_t close = quote - 1;
    const std::size_t open = text.rfind('"', close - 1);
    if (open == std::string_view::npos) return std::nullopt;
    return text.substr(open + 1, close - open - 1);
  }
  return std::nullopt;
}

}  // namespace

bool SetsMember(std::string_view text, std::string_view member, std::string_view value, bool toml) {
  return AfterEachKey(text, member, toml, toml ? '=' : ':',
                      [&](std::size_t at) { return ValueAt(text, at, value); });
}

Enclosure WhereMemberIsSet(std::string_view text, std::string_view object, std::string_view member,
                           std::string_view value) {
  Enclosure where = Enclosure::kNotSet;
  AfterEachKey(text, member, false, ':', [&](std::size_t at) {
    if (!ValueAt(text, at, value)) return false;
    const std::optional<std::string_view> name = EnclosingName(text, at);
    if (name && *name == object) {
      where = Enclosure::kInObject;
      return true;
    }
    if (!name) {
      where = Enclosure::kUnnamed;
    } else if (where == Enclosure::kNotSet) {
      where = Enclosure::kInOtherObject;
    }
    return false;
  });
  return where;
}

bool NamesMember(std::string_view text, std::string_view member) {
  return AfterEachKey(text, member, false, ':', [](std::size_t) { return true; });
}

bool ListNames(std::string_view text, std::string_view member, std::string_view item) {
  return AfterEachKey(text, member, false, ':', [&](std::size_t at) {
    if (at >= text.size() || text[at] != '[') return false;
    const std::size_t close = text.find(']', at);
    return text.substr(at, close - at).find(item) != std::string_view::npos;
  });
}

bool AssignsVariable(std::string_view text, std::string_view name, std::string_view off) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    if (at > 0 && IsNameByte(text[at - 1])) continue;
    // dotenv reads `NAME=value` and `NAME: value` alike.
    const std::size_t equals = SkipAny(text, at + name.size(), kLineBlanks);
    if (equals >= text.size() || (text[equals] != '=' && text[equals] != ':')) continue;
    if (off.empty()) return true;
    if (ascii::EqualsIgnoringCase(VariableValue(text, SkipAny(text, equals + 1, kLineBlanks)),
                                  off)) {
      return true;
    }
  }
  return false;
}

}  // namespace ostrel::tamper
