// SPDX-License-Identifier: Apache-2.0
#include "setup/status/env_file.h"

#include <array>

#include "text/ascii.h"

namespace ostrel::setup {
namespace {

// White space as the reader's pattern's \s knows it (in ASCII); line breaks
// are only \n once the text's \r\n and \r are made \n.
constexpr std::string_view kSpace = ascii::kBlanks;
constexpr std::string_view kSpaceInLine = " \t\v\f";
constexpr std::string_view kExport = "export";
constexpr auto kQuotes = std::to_array<char>({'\'', '"', '`'});

struct Assignment {
  std::string_view name;
  std::string_view raw;  // the value as written, quotes and blanks included
  std::size_t end = 0;   // where the assignment's line ends
  bool matched = false;
};

bool IsNameByte(char c) { return ascii::IsLetterOrDigit(c) || c == '_' || c == '.' || c == '-'; }

std::size_t Skip(std::string_view text, std::size_t at, std::string_view bytes) {
  const std::size_t next = text.find_first_not_of(bytes, at);
  return next == std::string_view::npos ? text.size() : next;
}

// Whether a value may end at `at`: only blanks, then a comment, then the
// line's end.
bool EndsLine(std::string_view text, std::size_t at) {
  at = Skip(text, at, kSpaceInLine);
  return at == text.size() || text[at] == '\n' || text[at] == '#';
}

std::size_t LineEnd(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end;
}

// A quoted value from `at` (blanks and line breaks first): its end after the
// closing quote, which a backslash before it does not close.
std::optional<std::size_t> QuotedEnd(std::string_view text, std::size_t at) {
  at = Skip(text, at, kSpace);
  if (at == text.size()) return std::nullopt;
  const char quote = text[at];
  bool is_quote = false;
  for (const char q : kQuotes) is_quote = is_quote || q == quote;
  if (!is_quote) return std::nullopt;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == quote) {
      ++i;
    } else if (text[i] == quote) {
      return i + 1;
    }
  }
  return std::nullopt;
}

// The value after `=` (or `: `) at `at`: a quoted one that ends its line,
// else the rest of the line up to a `#`.
Assignment ValueAt(std::string_view text, std::string_view name, std::size_t at) {
  Assignment found;
  found.name = name;
  found.matched = true;
  if (const std::optional<std::size_t> end = QuotedEnd(text, at); end && EndsLine(text, *end)) {
    found.raw = text.substr(at, *end - at);
    found.end = LineEnd(text, *end);
    return found;
  }
  const std::size_t end = std::min(text.find('#', at), LineEnd(text, at));
  found.raw = text.substr(at, end - at);
  found.end = LineEnd(text, at);
  return found;
}

// The assignment that starts at `at` (after blanks), when one does.
Assignment AssignmentAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsNameByte(text[end])) ++end;
  if (end == at) return {};
  const std::string_view name = text.substr(at, end - at);
  if (end < text.size() && text[end] == ':') {
    if (end + 1 < text.size() && kSpace.find(text[end + 1]) != std::string_view::npos) {
      return ValueAt(text, name, end + 2);
    }
    return {};
  }
  const std::size_t equals = Skip(text, end, kSpace);
  if (equals == text.size() || text[equals] != '=') return {};
  return ValueAt(text, name, equals + 1);
}

// The value as the reader keeps it: trimmed, its quotes taken off.
std::string Unquoted(std::string_view raw) {
  raw = ascii::Trimmed(raw, kSpace);
  if (raw.empty()) return {};
  const char first = raw.front();
  std::string value(raw);
  for (const char quote : kQuotes) {
    if (raw.size() >= 2 && first == quote && raw.back() == quote) {
      value = std::string(raw.substr(1, raw.size() - 2));
    }
  }
  if (first != '"') return value;
  std::string escaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == 'r')) {
      escaped += value[i + 1] == 'n' ? '\n' : '\r';
      ++i;
    } else {
      escaped += value[i];
    }
  }
  return escaped;
}

// The text with its \r\n and lone \r made \n.
std::string OneLineBreak(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

}  // namespace

std::optional<std::string> EnvFileValue(std::string_view file_text, std::string_view name) {
  const std::string lines = OneLineBreak(file_text);
  const std::string_view text = lines;
  std::optional<std::string> value;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = Skip(text, at, kSpace);
    Assignment found;
    // "export NAME=value", else a name "export".
    if (text.substr(start).starts_with(kExport)) {
      const std::size_t after = start + kExport.size();
      if (after < text.size() && kSpace.find(text[after]) != std::string_view::npos) {
        found = AssignmentAt(text, Skip(text, after, kSpace));
      }
    }
    if (!found.matched) found = AssignmentAt(text, start);
    if (found.matched) {
      if (found.name == name) value = Unquoted(found.raw);
      at = found.end + 1;
    } else {
      at = LineEnd(text, start) + 1;
    }
  }
  return value;
}

}  // namespace ostrel::setup
