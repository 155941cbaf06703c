// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_JSON_SCAN_H_
#define OSTREL_SETUP_JSON_SCAN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::setup {

// Containers nested deeper than this are refused: no host writes such a file,
// and the scanner's recursion stays small.
inline constexpr int kMaxJsonDepth = 512;

// A run of bytes in the text: [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

enum class JsonKind { kObject, kArray, kString, kNumber, kLiteral };

// One value as it is written in the text; a container's members or elements
// are `count` entries of its scan's lists from `first` on.
struct JsonValue {
  JsonKind kind = JsonKind::kLiteral;
  Span span;
  std::size_t first = 0;
  std::size_t count = 0;
};

// One member of an object: its key as written, the key decoded, its value.
struct JsonMember {
  Span key;
  std::string name;
  JsonValue value;
};

// What the text may hold besides strict JSON.
struct JsonSyntax {
  bool comments = false;  // "//" and "/* */" wherever white space may go
};

// Why a text cannot be edited soundly, for a caller that acts on the reason;
// the problem's words are for people.
enum class JsonRefusal { kNone, kNotUtf8, kNul, kComments, kTooDeep, kNotJson };

// The top-level value of a text, or why the text cannot be edited soundly.
struct ScannedJson {
  std::optional<JsonValue> root;  // no value when the text holds nothing but blanks
  std::size_t start = 0;          // where the text begins after a UTF-8 byte-order mark
  std::string problem;            // empty when the text was read
  JsonRefusal code = JsonRefusal::kNone;
  // Every container's members and elements, read in the same pass: the
  // syntax tree, which ObjectMembers and ArrayElements look up.
  std::vector<JsonMember> members;
  std::vector<JsonValue> elements;
};

// Reads the whole text once, into the tree of its values, without exceptions: a NUL byte, a UTF-16
// or UTF-32 byte-order mark, invalid UTF-8, nesting deeper than kMaxJsonDepth, comments where the
// syntax has none and anything else that is not JSON give a problem. Numbers are not converted and
// any \u escape is accepted, as JavaScript's reader does.
ScannedJson ScanJson(std::string_view text, JsonSyntax syntax);

// The members of an object and the elements of an array of a scanned text,
// as the scan found them; none for a value of another kind.
std::vector<JsonMember> ObjectMembers(const ScannedJson& scanned, const JsonValue& object);
std::vector<JsonValue> ArrayElements(const ScannedJson& scanned, const JsonValue& array);

// Whether the text holds an empty object and nothing else.
bool IsEmptyObject(std::string_view text, JsonSyntax syntax);

// The text of a string value with its escapes decoded; an escaped lone
// surrogate becomes U+FFFD.
std::string DecodeJsonString(std::string_view quoted);

// The position after blanks (and comments, when the syntax has them) from `at`.
std::size_t SkipBlanks(std::string_view text, std::size_t at, JsonSyntax syntax);

// A JSON string literal for valid UTF-8 text: quotes, backslashes and control
// characters escaped, every other character as it is.
std::string QuoteJsonString(std::string_view text);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_JSON_SCAN_H_
