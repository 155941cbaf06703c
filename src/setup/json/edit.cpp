// SPDX-License-Identifier: Apache-2.0
#include "setup/json/edit.h"

#include <algorithm>

namespace ostrel::setup {
namespace {

constexpr std::string_view kIndentBlanks = " \t";
constexpr std::string_view kWhiteSpace = " \t\r\n";

bool IsWhite(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }

std::string RenderItem(const Item& item, const Style& style, const std::string& indent,
                       bool multiline) {
  std::string out;
  if (item.key) out = QuoteJsonString(*item.key) + style.colon;
  return out + Render(item.value, style, indent, multiline);
}

// Where the blanks before an item that goes begin, from `from` on: after the
// last comment there, which stays, and after the line break that ends a line
// comment, which must stay to end it.
std::size_t KeptBefore(std::string_view text, std::size_t from, std::size_t item) {
  std::size_t kept = from;
  for (std::size_t at = from; at < item;) {
    if (IsWhite(text[at])) {
      ++at;
    } else if (text.substr(at, 2) == "//") {
      at = text.find('\n', at) + 1;
      kept = at;
    } else {
      at = text.find("*/", at) + 2;
      kept = at;
    }
  }
  return kept;
}

}  // namespace

Node Node::String(std::string_view text) {
  Node node;
  node.kind = Kind::kString;
  node.scalar = text;
  return node;
}

Node Node::Number(std::int64_t number) { return Written(std::to_string(number)); }

Node Node::Written(std::string_view text) {
  Node node;
  node.kind = Kind::kWritten;
  node.scalar = text;
  return node;
}

Node Node::Object() {
  Node node;
  node.kind = Kind::kObject;
  return node;
}

Node& Node::Add(std::string_view key, Node value) {
  keys.emplace_back(key);
  elements.push_back(std::move(value));
  return *this;
}

Node Node::Array(std::vector<Node> elements) {
  Node node;
  node.kind = Kind::kArray;
  node.elements = std::move(elements);
  return node;
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + string.
std::string Quoted(std::string_view name) {
  std::string quoted = "\"";
  quoted += name;
  quoted += '"';
  return quoted;
}

Document ReadDocument(std::string_view text, JsonSyntax syntax) {
  Document document;
  document.text = text;
  document.syntax = syntax;
  document.scanned = ScanJson(text, syntax);
  if (!document.scanned.problem.empty()) {
    document.problem = document.scanned.problem;
    return document;
  }
  if (!document.scanned.root) return document;
  if (document.scanned.root->kind != JsonKind::kObject) {
    document.problem = "the top level is not a JSON object";
    return document;
  }
  document.root_members = ObjectMembers(document.scanned, *document.scanned.root);
  return document;
}

std::string_view Text(std::string_view text, Span span) {
  return text.substr(span.begin, span.end - span.begin);
}

Span ItemSpan(const JsonMember& member) { return {member.key.begin, member.value.span.end}; }

std::vector<Span> ItemSpans(const std::vector<JsonMember>& members) {
  std::vector<Span> spans;
  for (const JsonMember& member : members) spans.push_back(ItemSpan(member));
  return spans;
}

std::vector<Span> ItemSpans(const std::vector<JsonValue>& values) {
  std::vector<Span> spans;
  for (const JsonValue& value : values) spans.push_back(value.span);
  return spans;
}

const JsonMember* Lookup(const std::vector<JsonMember>& members, std::string_view name,
                         std::string& problem, std::string_view where) {
  const JsonMember* found = nullptr;
  for (const JsonMember& member : members) {
    if (member.name != name) continue;
    if (found != nullptr) {
      problem = "has " + Quoted(name) + " twice " + std::string(where);
      return nullptr;
    }
    found = &member;
  }
  return found;
}

std::optional<std::string> StringValue(std::string_view text, const JsonMember* member) {
  if (member == nullptr || member->value.kind != JsonKind::kString) return std::nullopt;
  return DecodeJsonString(Text(text, member->value.span));
}

bool IsLiteral(std::string_view text, const JsonMember* member, std::string_view literal) {
  return member != nullptr && Text(text, member->value.span) == literal;
}

std::string LineIndent(std::string_view text, std::size_t at) {
  const std::size_t newline = text.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t start = newline == std::string_view::npos || at == 0 ? 0 : newline + 1;
  const std::size_t end = text.find_first_not_of(kIndentBlanks, start);
  return std::string(text.substr(start, std::min(end, at) - start));
}

Style DetectStyle(const Document& document) {
  Style style;
  const std::string_view text = document.text;
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
    style.eol = "\r\n";
  }
  // A file without members tells nothing of its style: it gets the hosts' own.
  if (!document.scanned.root || document.root_members.empty()) return style;
  const JsonValue& root = *document.scanned.root;
  style.multiline = Text(text, root.span).find('\n') != std::string_view::npos;
  if (!style.multiline) {
    style.colon = ":";
    style.comma = ",";
  }
  const JsonMember& first = document.root_members.front();
  const std::string_view colon = Text(text, {first.key.end, first.value.span.begin});
  if (colon.find_first_not_of(" \t:") == std::string_view::npos) style.colon = colon;
  if (style.multiline) {
    if (Text(text, {root.span.begin, first.key.begin}).find('\n') != std::string_view::npos) {
      const std::string inner = LineIndent(text, first.key.begin);
      const std::string outer = LineIndent(text, root.span.begin);
      if (inner.size() > outer.size() && inner.starts_with(outer)) {
        style.unit = inner.substr(outer.size());
      }
    }
  } else if (document.root_members.size() > 1) {
    const std::string_view comma =
        Text(text, {first.value.span.end, document.root_members[1].key.begin});
    if (comma.find_first_not_of(" \t,") == std::string_view::npos) style.comma = comma;
  } else if (style.colon.ends_with(' ')) {
    style.comma = ", ";
  }
  return style;
}

std::string Render(const Node& value, const Style& style, const std::string& indent,
                   bool multiline) {
  if (value.kind == Node::Kind::kString) return QuoteJsonString(value.scalar);
  if (value.kind == Node::Kind::kWritten) return value.scalar;
  const bool object = value.kind == Node::Kind::kObject;
  const std::size_t count = value.elements.size();
  std::string out(1, object ? '{' : '[');
  const std::string inner = indent + style.unit;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += multiline ? std::string(",") : style.comma;
    if (multiline) out += style.eol + inner;
    if (object) out += QuoteJsonString(value.keys[i]) + style.colon;
    out += Render(value.elements[i], style, inner, multiline);
  }
  if (multiline && count > 0) out += style.eol + indent;
  out += object ? '}' : ']';
  return out;
}

Edit AppendItems(const Document& document, const Style& style, const JsonValue& container,
                 const std::vector<Span>& existing, const std::vector<Item>& items) {
  const std::string_view text = document.text;
  const std::size_t open = container.span.begin;
  const std::size_t close = container.span.end - 1;
  if (!existing.empty()) {
    const Span last = existing.back();
    const bool multiline =
        Text(text, {open, existing.front().begin}).find('\n') != std::string_view::npos;
    std::string separator;
    std::string indent;
    if (multiline) {
      indent = LineIndent(text, last.begin);
      separator = style.eol + indent;
    } else if (existing.size() == 1) {
      // The file's own separator after its comma (" , " gives " ").
      separator = style.comma.substr(style.comma.find(',') + 1);
      indent = LineIndent(text, open);
    } else {
      std::size_t from = last.begin;
      while (from > open + 1 && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
      separator = std::string(Text(text, {from, last.begin}));
      indent = LineIndent(text, open);
    }
    std::string out;
    for (const Item& item : items)
      out += "," + separator + RenderItem(item, style, indent, multiline);
    return {{last.end, last.end}, out};
  }
  const std::string outer = LineIndent(text, open);
  const std::string inner = outer + style.unit;
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += style.multiline ? std::string(",") : style.comma;
    if (style.multiline) out += style.eol + inner;
    out += RenderItem(items[i], style, inner, style.multiline);
  }
  if (style.multiline) out += style.eol + outer;
  const bool blank =
      Text(text, {open + 1, close}).find_first_not_of(kWhiteSpace) == std::string_view::npos;
  return blank ? Edit{{open + 1, close}, out} : Edit{{close, close}, out};
}

void DeleteItems(const Document& document, const JsonValue& container,
                 const std::vector<Span>& items, const std::vector<bool>& gone,
                 std::vector<Edit>& edits) {
  const std::string_view text = document.text;
  if (std::all_of(gone.begin(), gone.end(), [](bool g) { return g; })) {
    edits.push_back({{container.span.begin + 1, container.span.end - 1}, ""});
    return;
  }
  std::size_t i = 0;
  if (gone[0]) {
    std::size_t last = 0;
    while (gone[last + 1]) ++last;
    std::size_t next = SkipBlanks(text, items[last].end, document.syntax) + 1;  // past the comma
    while (next < text.size() && IsWhite(text[next])) ++next;
    edits.push_back({{items[0].begin, next}, ""});
    i = last + 1;
  }
  for (; i < items.size(); ++i) {
    if (!gone[i]) continue;
    const std::size_t comma = SkipBlanks(text, items[i - 1].end, document.syntax);
    edits.push_back({{comma, comma + 1}, ""});
    edits.push_back({{KeptBefore(text, comma + 1, items[i].begin), items[i].end}, ""});
  }
}

std::string NewDocument(const Document& document, const Style& style,
                        const std::vector<Item>& items) {
  Node object = Node::Object();
  for (const Item& item : items) object.Add(*item.key, item.value);
  const std::string rendered = Render(object, style, "", true) + style.eol;
  const std::string_view text = document.text;
  const std::string_view rest = text.substr(document.scanned.start);
  if (rest.find_first_not_of(kWhiteSpace) == std::string_view::npos) {
    return std::string(text.substr(0, document.scanned.start)) + rendered;
  }
  // Only comments: they stay above the new document.
  return std::string(text) + (text.ends_with('\n') ? "" : style.eol) + rendered;
}

std::optional<std::string> Apply(std::string_view text, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.span.begin != b.span.begin ? a.span.begin < b.span.begin : a.span.end < b.span.end;
  });
  std::string out;
  out.reserve(text.size());
  std::size_t cursor = 0;
  for (const Edit& edit : edits) {
    if (edit.span.begin < cursor) return std::nullopt;
    out += text.substr(cursor, edit.span.begin - cursor);
    out += edit.text;
    cursor = edit.span.end;
  }
  out += text.substr(cursor);
  return out;
}

}  // namespace ostrel::setup
