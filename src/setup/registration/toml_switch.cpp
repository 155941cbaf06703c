// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/toml_switch.h"

#include <string>
#include <vector>

#include "text/ascii.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kSpace = " \t\r";
constexpr std::string_view kMultiLineDelimiters[] = {"\"\"\"", "'''"};

std::string_view Trim(std::string_view text) { return ascii::Trimmed(text, kSpace); }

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
  const std::size_t end = value.find_first_of(" \t\r\n#");
  const std::string_view word = value.substr(0, end);
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

// One line of a TOML text as the walk reads it.
struct TomlLine {
  enum class Kind { kBlank, kHeader, kArrayHeader, kKey, kInside, kNotToml };
  Kind kind = Kind::kBlank;
  std::size_t begin = 0;   // the line's first byte
  std::size_t end = 0;     // after its line break
  std::string table = {};  // the table it is in (a header: the one it opens); "" before any
  std::string name = {};   // a key's name, dotted parts joined by dots
  std::size_t value = 0;   // where a key's value starts
};

// The lines of the text; a line inside a multi-line string or array is
// kInside, so that it is not read as a header or a key, and one left open
// at the end of the text ends the lines with a kNotToml one.
std::vector<TomlLine> WalkLines(std::string_view text) {
  std::vector<TomlLine> lines;
  std::string current;
  std::string_view open_string;
  int open_brackets = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view raw = text.substr(at, end - at);
    const std::string_view line = Trim(raw.substr(0, raw.find('\n')));
    TomlLine entry{.begin = at, .end = end, .table = current};
    at = end;
    if (!open_string.empty()) {
      if (line.find(open_string) != std::string_view::npos) open_string = {};
      entry.kind = TomlLine::Kind::kInside;
    } else if (open_brackets > 0) {
      open_brackets += BracketDepth(line);
      entry.kind = TomlLine::Kind::kInside;
    } else if (line.empty() || line.front() == '#') {
      entry.kind = TomlLine::Kind::kBlank;
    } else if (line.starts_with("[[")) {
      entry.kind = TomlLine::Kind::kArrayHeader;
      current = "[[";  // a name no [table] header has
    } else if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) {
        entry.kind = TomlLine::Kind::kNotToml;
      } else {
        entry.kind = TomlLine::Kind::kHeader;
        current = Name(line.substr(1, close - 1));
        entry.table = current;
      }
    } else if (const std::size_t equals = line.find('='); equals == std::string_view::npos) {
      entry.kind = TomlLine::Kind::kNotToml;
    } else {
      entry.kind = TomlLine::Kind::kKey;
      entry.name = Name(line.substr(0, equals));
      const std::string_view value = Trim(line.substr(equals + 1));
      entry.value = static_cast<std::size_t>(value.data() - text.data());
      open_string = OpenMultiLine(value);
      if (value.starts_with('[')) open_brackets = BracketDepth(value);
    }
    lines.push_back(std::move(entry));
  }
  // A multi-line string or array left open is not TOML: a line added after
  // it would be read as part of it.
  if (!open_string.empty() || open_brackets > 0) {
    lines.push_back({.kind = TomlLine::Kind::kNotToml, .begin = text.size(), .end = text.size()});
  }
  return lines;
}

// Where the table's key is, in a text that can be edited soundly.
struct KeyPlace {
  std::string problem;
  const TomlLine* key = nullptr;     // the key's line
  const TomlLine* header = nullptr;  // the table's [header]
  bool defined_otherwise = false;    // the table is made by dotted keys or an inline table
};

KeyPlace FindKey(const std::vector<TomlLine>& lines, std::string_view table, std::string_view key) {
  KeyPlace place;
  const std::string dotted = std::string(table) + "." + std::string(key);
  const std::string prefix = std::string(table) + ".";
  for (const TomlLine& line : lines) {
    if (line.kind == TomlLine::Kind::kNotToml) {
      place.problem = "a line that is not TOML";
      return place;
    }
    if (line.kind == TomlLine::Kind::kHeader && line.table == table) {
      if (place.header != nullptr) {
        place.problem = "the table [" + std::string(table) + "] twice";
        return place;
      }
      place.header = &line;
    }
    if (line.kind != TomlLine::Kind::kKey) continue;
    const bool top = line.table.empty();
    if (top && (line.name == table || line.name.starts_with(prefix))) {
      place.defined_otherwise = true;
    }
    if ((line.table == table && line.name == key) || (top && line.name == dotted)) {
      if (place.key != nullptr) {
        place.problem = "the key " + dotted + " twice";
        return place;
      }
      place.key = &line;
    }
  }
  return place;
}

std::string_view BooleanText(bool value) { return value ? "true" : "false"; }

// The text's line break: CRLF when the text writes it.
std::string_view LineBreak(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

// Whether only blank lines (and comments) follow the header up to the next
// header.
bool TableIsEmpty(const std::vector<TomlLine>& lines, const TomlLine& header) {
  for (const TomlLine* line = &header + 1; line != lines.data() + lines.size(); ++line) {
    if (line->kind == TomlLine::Kind::kHeader || line->kind == TomlLine::Kind::kArrayHeader) break;
    if (line->kind != TomlLine::Kind::kBlank) return false;
  }
  return true;
}

}  // namespace

std::optional<bool> TomlBoolean(std::string_view text, std::string_view table,
                                std::string_view key) {
  const std::vector<TomlLine> lines = WalkLines(text);
  const KeyPlace place = FindKey(lines, table, key);
  if (!place.problem.empty() || place.key == nullptr) return std::nullopt;
  return Boolean(text.substr(place.key->value));
}

TomlEdit SetTomlBoolean(std::string_view text, std::string_view table, std::string_view key,
                        bool value) {
  TomlEdit edit;
  const std::vector<TomlLine> lines = WalkLines(text);
  const KeyPlace place = FindKey(lines, table, key);
  if (!place.problem.empty()) {
    edit.problem = "the file holds " + place.problem;
    return edit;
  }
  const std::string_view eol = LineBreak(text);
  std::string line(key);
  line.append(" = ").append(BooleanText(value)).append(eol);
  if (place.key != nullptr) {
    edit.was = Boolean(text.substr(place.key->value));
    if (!edit.was) {
      edit.problem = "the key " + std::string(table) + "." + std::string(key) + " is not a boolean";
      return edit;
    }
    if (*edit.was == value) {
      edit.text = text;
      return edit;
    }
    const std::size_t word = place.key->value;
    const std::size_t word_end = word + BooleanText(*edit.was).size();
    edit.text = std::string(text.substr(0, word));
    edit.text.append(BooleanText(value)).append(text.substr(word_end));
  } else if (place.header != nullptr) {
    // A header on the file's last line gets its line break first.
    const std::size_t after = place.header->end;
    edit.text = std::string(text.substr(0, after));
    if (!edit.text.ends_with('\n')) edit.text.append(eol);
    edit.text.append(line).append(text.substr(after));
  } else if (place.defined_otherwise) {
    edit.problem = "the file makes the table " + std::string(table) +
                   " with dotted keys or an inline table, which a [" + std::string(table) +
                   "] header would define a second time";
    return edit;
  } else {
    edit.made_table = true;
    edit.text = std::string(text);
    if (!edit.text.empty() && !edit.text.ends_with('\n')) edit.text.append(eol);
    if (!Trim(text).empty()) edit.text.append(eol);
    edit.text.append("[").append(table).append("]").append(eol).append(line);
  }
  edit.changed = true;
  return edit;
}

TomlEdit UnsetTomlBoolean(std::string_view text, std::string_view table, std::string_view key,
                          bool value, std::optional<bool> was, bool drop_table) {
  TomlEdit edit;
  edit.text = text;
  const std::vector<TomlLine> lines = WalkLines(text);
  const KeyPlace place = FindKey(lines, table, key);
  if (!place.problem.empty()) {
    edit.problem = "the file holds " + place.problem;
    return edit;
  }
  // A key set otherwise since is the administrator's now.
  if (place.key == nullptr || Boolean(text.substr(place.key->value)) != value) return edit;
  edit.changed = true;
  if (was) {
    const std::size_t word = place.key->value;
    edit.text = std::string(text.substr(0, word));
    edit.text.append(BooleanText(*was)).append(text.substr(word + BooleanText(value).size()));
    return edit;
  }
  edit.text = std::string(text.substr(0, place.key->begin)).append(text.substr(place.key->end));
  if (!drop_table || place.header == nullptr) return edit;
  const std::vector<TomlLine> left = WalkLines(edit.text);
  const KeyPlace header = FindKey(left, table, key);
  if (header.header == nullptr || !TableIsEmpty(left, *header.header)) return edit;
  // A header that ends the text goes with the blank line install put before
  // it.
  std::size_t begin = header.header->begin;
  std::size_t end = header.header->end;
  if (edit.text.find_first_not_of(" \t\r\n", end) == std::string::npos) {
    end = edit.text.size();
    const std::string_view eol = LineBreak(edit.text);
    const std::string blank_line = std::string(eol) + std::string(eol);
    if (std::string_view(edit.text).substr(0, begin).ends_with(blank_line)) begin -= eol.size();
  }
  edit.text.erase(begin, end - begin);
  return edit;
}

}  // namespace ostrel::setup
