// SPDX-License-Identifier: Apache-2.0
// Modify and Delete (edit.h): edits of the member at a path of keys.
#include <algorithm>

#include "setup/json/edit.h"

namespace ostrel::setup {
namespace {

constexpr std::string_view kOnThePath = "on the path";

// The objects along a path as far as the text has them.
struct PathWalk {
  std::string problem;
  std::vector<JsonValue> objects;                // the top level, then each object found
  std::vector<std::vector<JsonMember>> members;  // the members of each
  const JsonMember* last = nullptr;              // the member at the whole path, when there
};

PathWalk Walk(const Document& document, const std::vector<std::string>& path,
              std::string_view where = kOnThePath) {
  PathWalk walk;
  if (!document.scanned.root) return walk;
  walk.objects.push_back(*document.scanned.root);
  walk.members.push_back(document.root_members);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const JsonMember* member = Lookup(walk.members.back(), path[i], walk.problem, where);
    if (member == nullptr) return walk;
    if (i + 1 == path.size()) {
      walk.last = member;
      return walk;
    }
    if (member->value.kind != JsonKind::kObject) {
      walk.problem = Quoted(path[i]) + " is not an object";
      return walk;
    }
    walk.objects.push_back(member->value);
    walk.members.push_back(ObjectMembers(document.scanned, member->value));
  }
  return walk;
}

// The value at the rest of the path from `from`: objects around `value`.
Item Nested(const std::vector<std::string>& path, std::size_t from, const Node& value) {
  Node inner = value;
  for (std::size_t i = path.size() - 1; i > from; --i) {
    inner = Node::Object().Add(path[i], std::move(inner));
  }
  return {path[from], std::move(inner)};
}

}  // namespace

FoundMember FindMember(const Document& document, const MemberPath& path, std::string_view where) {
  PathWalk walk = Walk(document, path, where);
  FoundMember found{.problem = std::move(walk.problem), .member = std::nullopt};
  if (walk.last != nullptr) found.member = *walk.last;
  return found;
}

MemberPath DottedPath(std::string_view object, std::string_view member) {
  MemberPath path;
  while (!object.empty()) {
    const std::size_t dot = object.find('.');
    path.emplace_back(object.substr(0, dot));
    object = dot == std::string_view::npos ? std::string_view() : object.substr(dot + 1);
  }
  path.emplace_back(member);
  return path;
}

std::optional<JsonMember> SettingMember(const Document& document, std::string_view object,
                                        std::string_view member) {
  if (!document.problem.empty()) return std::nullopt;
  FoundMember found = FindMember(document, DottedPath(object, member), kOnThePath);
  if (!found.problem.empty()) return std::nullopt;
  return found.member;
}

PathEdit Modify(const Document& document, const std::vector<std::string>& path, const Node& value) {
  PathEdit result;
  if (!document.problem.empty() || path.empty()) {
    result.problem = document.problem.empty() ? "the path is empty" : document.problem;
    return result;
  }
  const Style style = DetectStyle(document);
  if (!document.scanned.root) {
    const std::string text = NewDocument(document, style, {Nested(path, 0, value)});
    result.edits.push_back({{0, document.text.size()}, text});
    return result;
  }
  PathWalk walk = Walk(document, path);
  if (!walk.problem.empty()) {
    result.problem = std::move(walk.problem);
    return result;
  }
  const std::string_view text = document.text;
  if (walk.last != nullptr) {
    const Span span = walk.last->value.span;
    const bool multiline = Text(text, span).find('\n') != std::string_view::npos ||
                           (value.kind != Node::Kind::kString &&
                            value.kind != Node::Kind::kWritten && style.multiline);
    result.edits.push_back(
        {span, Render(value, style, LineIndent(text, walk.last->key.begin), multiline)});
    return result;
  }
  const std::size_t depth = walk.objects.size() - 1;
  result.edits.push_back(AppendItems(document, style, walk.objects.back(),
                                     ItemSpans(walk.members.back()), {Nested(path, depth, value)}));
  return result;
}

PathEdit Delete(const Document& document, const std::vector<std::string>& path) {
  PathEdit result;
  if (!document.problem.empty() || path.empty()) {
    result.problem = document.problem.empty() ? "the path is empty" : document.problem;
    return result;
  }
  PathWalk walk = Walk(document, path);
  if (!walk.problem.empty()) {
    result.problem = std::move(walk.problem);
    return result;
  }
  if (walk.last == nullptr) return result;
  const std::vector<JsonMember>& members = walk.members.back();
  std::vector<bool> gone(members.size(), false);
  for (std::size_t i = 0; i < members.size(); ++i) {
    gone[i] = members[i].key.begin == walk.last->key.begin;
  }
  DeleteItems(document, walk.objects.back(), ItemSpans(members), gone, result.edits);
  std::stable_sort(result.edits.begin(), result.edits.end(),
                   [](const Edit& a, const Edit& b) { return a.span.begin < b.span.begin; });
  return result;
}

}  // namespace ostrel::setup
