// SPDX-License-Identifier: Apache-2.0
// The top-level lists of a host's configuration file that name plugins.
#include <algorithm>

#include "setup/registration/entry_view.h"
#include "setup/registration/hook_entries.h"

namespace ostrel::setup {
namespace {

EditResult Applied(std::string_view text, std::vector<Edit> edits, EditResult result) {
  const std::optional<std::string> edited = Apply(text, std::move(edits));
  if (edited) {
    result.text = *edited;
  } else {
    result.problem = "holds the list in a shape this tool cannot edit";
  }
  return result;
}

// The top-level list `member` of a host's configuration file, read for a
// list edit; `list` is unset when the file has no such member.
struct ListView {
  Document document;
  std::optional<JsonMember> list;
  std::vector<JsonValue> elements;
  std::vector<bool> matches;  // the elements that are the string `value`
};

ListView ReadList(std::string_view text, const Host& host, std::string_view member,
                  std::string_view value) {
  ListView read{ReadHostDocument(text, host), std::nullopt, {}, {}};
  Document& document = read.document;
  if (!document.problem.empty() || !document.scanned.root) return read;
  const JsonMember* list = Lookup(document.root_members, member, document.problem, kOnTheWay);
  if (list == nullptr || !document.problem.empty()) return read;
  if (list->value.kind != JsonKind::kArray) {
    document.problem = Quoted(member) + " is not a list";
    return read;
  }
  read.list = *list;
  read.elements = ArrayElements(document.scanned, list->value);
  for (const JsonValue& element : read.elements) {
    read.matches.push_back(element.kind == JsonKind::kString &&
                           DecodeJsonString(Text(text, element.span)) == value);
  }
  return read;
}

std::size_t Count(const std::vector<bool>& matches) {
  return static_cast<std::size_t>(std::count(matches.begin(), matches.end(), true));
}

}  // namespace

EditResult AddListString(std::string_view text, const Host& host, std::string_view member,
                         std::string_view value) {
  EditResult result;
  const ListView read = ReadList(text, host, member, value);
  const Document& document = read.document;
  result.problem = document.problem;
  result.text = text;
  if (!result.problem.empty()) return result;
  result.found = Count(read.matches);
  if (result.found > 0) return result;
  const Style style = DetectStyle(document);
  if (read.list) {
    const Edit edit = AppendItems(document, style, read.list->value, ItemSpans(read.elements),
                                  {{std::nullopt, Node::String(value)}});
    return Applied(text, {edit}, std::move(result));
  }
  const std::vector<Item> items = {{std::string(member), Node::Array({Node::String(value)})}};
  if (!document.scanned.root) {
    result.text = NewDocument(document, style, items);
    return result;
  }
  const Edit edit =
      AppendItems(document, style, *document.scanned.root, ItemSpans(document.root_members), items);
  return Applied(text, {edit}, std::move(result));
}

EditResult RemoveListString(std::string_view text, const Host& host, std::string_view member,
                            std::string_view value, bool drop_emptied) {
  EditResult result;
  const ListView read = ReadList(text, host, member, value);
  result.problem = read.document.problem;
  result.text = text;
  if (!result.problem.empty()) return result;
  result.found = Count(read.matches);
  if (result.found == 0) return result;
  std::vector<Edit> edits;
  if (drop_emptied && result.found == read.elements.size()) {
    const std::vector<JsonMember>& members = read.document.root_members;
    std::vector<bool> gone(members.size(), false);
    for (std::size_t i = 0; i < members.size(); ++i) {
      gone[i] = members[i].key.begin == read.list->key.begin;
    }
    DeleteItems(read.document, *read.document.scanned.root, ItemSpans(members), gone, edits);
  } else {
    DeleteItems(read.document, read.list->value, ItemSpans(read.elements), read.matches, edits);
  }
  return Applied(text, std::move(edits), std::move(result));
}

}  // namespace ostrel::setup
