// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_JSON_EDIT_H_
#define OSTREL_SETUP_JSON_EDIT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/json/scan.h"

// Edits of a JSON text as spans of that text: only the bytes that change are
// touched, and what is inserted follows the file's own style (indentation,
// line ends, separators), so comments and everything else stay as they are.
// Nothing here knows what the document means.
namespace ostrel::setup {

// How a text writes what it holds; what is inserted is written the same way.
struct Style {
  std::string eol = "\n";
  std::string unit = "  ";   // one level of indentation
  std::string colon = ": ";  // between a key and its value
  std::string comma = ", ";  // between items on one line
  bool multiline = true;     // containers spread over lines
};

// A value to insert, built in code and written in the text's style. An
// object's members are its keys and its elements, in order.
struct Node {
  enum class Kind { kString, kWritten, kObject, kArray };
  Kind kind = Kind::kObject;
  std::string scalar;             // the string's text, or a number or literal as written
  std::vector<std::string> keys;  // an object's keys
  std::vector<Node> elements;     // an array's elements, or an object's values

  static Node String(std::string_view text);
  static Node Number(std::int64_t number);
  // A number or literal (true, false, null) written as `text` is.
  static Node Written(std::string_view text);
  static Node Object();
  static Node Array(std::vector<Node> elements);
  // Adds a member to an object.
  Node& Add(std::string_view key, Node value);
};

// A new item for a container: a member when it has a key.
struct Item {
  std::optional<std::string> key;
  Node value;
};

// The bytes of `span` replaced by `text`.
struct Edit {
  Span span;
  std::string text;
};

// A text read once for editing: its top-level value and, when that is an
// object, its members. `problem` is set when the text cannot be edited
// soundly (ScanJson's refusals, or a top level that is not an object).
struct Document {
  std::string_view text;
  JsonSyntax syntax;
  ScannedJson scanned;
  std::vector<JsonMember> root_members;
  std::string problem;
};

Document ReadDocument(std::string_view text, JsonSyntax syntax);

// A key as messages write it: between double quotes.
std::string Quoted(std::string_view name);

// The bytes of a span of the text.
std::string_view Text(std::string_view text, Span span);

// A member from the start of its key to the end of its value.
Span ItemSpan(const JsonMember& member);
std::vector<Span> ItemSpans(const std::vector<JsonMember>& members);
std::vector<Span> ItemSpans(const std::vector<JsonValue>& values);

// The one member of that name; a second one sets `problem` to say so, with
// `where` after it, and gives nullptr, since readers differ in which of them
// they take.
const JsonMember* Lookup(const std::vector<JsonMember>& members, std::string_view name,
                         std::string& problem, std::string_view where);

// The decoded string of a member's value; no value when it is not a string.
std::optional<std::string> StringValue(std::string_view text, const JsonMember* member);

// Whether a member's value is written as exactly `literal` (true, false, null).
bool IsLiteral(std::string_view text, const JsonMember* member, std::string_view literal);

// The blanks that open the line `at` is on.
std::string LineIndent(std::string_view text, std::size_t at);

// The style of a document's text: its line ends, and from its top-level
// object the indentation unit and separators. A document without members
// tells nothing and gets two-blank indentation.
Style DetectStyle(const Document& document);

// A value written in the style, its lines after the first indented by `indent`.
std::string Render(const Node& value, const Style& style, const std::string& indent,
                   bool multiline);

// Appends items to a container (an object or a list) after its last item
// (`existing`, in order), on lines of their own when its items are, or on its
// line with the separator its items use.
Edit AppendItems(const Document& document, const Style& style, const JsonValue& container,
                 const std::vector<Span>& existing, const std::vector<Item>& items);

// Deletes the items marked in `gone` with the separator that joined each to
// its neighbour, so that the container reads as if they had never been there.
void DeleteItems(const Document& document, const JsonValue& container,
                 const std::vector<Span>& items, const std::vector<bool>& gone,
                 std::vector<Edit>& edits);

// A whole document of these members for a text that holds no value yet;
// comments already there stay above it.
std::string NewDocument(const Document& document, const Style& style,
                        const std::vector<Item>& items);

// The text with the edits made; no value when two of them overlap.
std::optional<std::string> Apply(std::string_view text, std::vector<Edit> edits);

// A member of nested objects, by its keys from the top level.
using MemberPath = std::vector<std::string>;

// What Modify and Delete make of a text.
struct PathEdit {
  std::string problem;      // the text cannot be edited so; no edits then
  std::vector<Edit> edits;  // in the text's order, none overlapping
};

// Sets the member at `path` (keys of nested objects, from the top level) to
// `value`: its value is replaced when it is there, else it is added to the
// deepest object on the path, with objects made for the rest of the path. A
// text of blanks (and comments) gets a new document. A value on the path
// that is not an object, and a key twice on the path, are problems.
PathEdit Modify(const Document& document, const std::vector<std::string>& path, const Node& value);

// The member at `path`, as Modify and Delete find it; none when it is not
// there. A value on the way that is not an object, and a key twice on the
// way (the problem then ends with `where`), are problems.
struct FoundMember {
  std::string problem;
  std::optional<JsonMember> member;
};
FoundMember FindMember(const Document& document, const MemberPath& path, std::string_view where);

// The keys of `member` in the object that the dotted path `object` names,
// "" for the top level, as the host tables write settings:
// "security.folderTrust" and "enabled" give security, folderTrust, enabled.
MemberPath DottedPath(std::string_view object, std::string_view member);

// The setting `object`.`member` (DottedPath) of a document; none when it is
// not there, or when the document or the way to it cannot be read soundly
// (hosts' readers differ in which of two equal keys they take).
std::optional<JsonMember> SettingMember(const Document& document, std::string_view object,
                                        std::string_view member);

// Deletes the member at `path`; no edits when it is not there.
PathEdit Delete(const Document& document, const std::vector<std::string>& path);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_JSON_EDIT_H_
