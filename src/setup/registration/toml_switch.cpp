// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/toml_switch.h"

#include <string>

namespace ostrel::setup {
namespace {

constexpr std::string_view kSpace = " \t\r";
constexpr std::string_view kMultiLineDelimiters[] = {"\"\"\"", "'''"};

std::string_view Trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

// A key or table name as written, quotes taken off a quoted one; the parts
// of a dotted name are joined by single dots.
std::string Name(std::string_view text) {
  std::string name;
  for (;;) {
    std::string_view rest = Trim(text);
    std::string_view part;
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
      const std::size_t end = rest.find(rest.front(), 1);
      if (end == std::string_view::npos) return {};
      part = rest.substr(1, end - 1);
      rest = Trim(rest.substr(end + 1));
    } else {
      const std::size_t dot = rest.find('.');
      part = Trim(rest.substr(0, dot));
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    }
    name += part;
    if (rest.empty()) return name;
    if (rest.front() != '.') return {};
    name += '.';
    text = rest.substr(1);
  }
}

// How far the line's brackets open (positive) or close, strings left out.
int BracketDepth(std::string_view line) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == '\\' && quote == '"') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      break;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    }
  }
  return depth;
}

// The delimiter of a multi-line string the value opens and leaves open;
// empty when none.
std::string_view OpenMultiLine(std::string_view value) {
  for (const std::string_view delimiter : kMultiLineDelimiters) {
    if (!value.starts_with(delimiter)) continue;
    if (value.find(delimiter, delimiter.size()) == std::string_view::npos) return delimiter;
  }
  return {};
}

std::optional<bool> Boolean(std::string_view value) {
  const std::size_t end = value.find_first_of(" \t\r#");
  const std::string_view word = value.substr(0, end);
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

}  // namespace

std::optional<bool> TomlBoolean(std::string_view text, std::string_view table,
                                std::string_view key) {
  const std::string dotted = std::string(table) + "." + std::string(key);
  std::string current;           // the table the lines are in; "" before any header
  bool in_array_table = false;   // under a [[header]], never the table looked for
  std::string_view open_string;  // the delimiter of an open multi-line string
  int open_brackets = 0;         // of a multi-line array
  std::optional<bool> found;
  bool seen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!open_string.empty()) {
      if (line.find(open_string) != std::string_view::npos) open_string = {};
      continue;
    }
    if (open_brackets > 0) {
      open_brackets += BracketDepth(line);
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("[[")) {
      in_array_table = true;
      continue;
    }
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      current = Name(line.substr(1, close - 1));
      in_array_table = false;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;  // not TOML
    const std::string name = Name(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    open_string = OpenMultiLine(value);
    if (value.starts_with('[')) open_brackets = BracketDepth(value);
    const bool ours = !in_array_table &&
                      ((current == table && name == key) || (current.empty() && name == dotted));
    if (!ours) continue;
    if (seen) return std::nullopt;  // given twice: the host refuses the file
    seen = true;
    found = Boolean(value);
  }
  return found;
}

}  // namespace ostrel::setup
