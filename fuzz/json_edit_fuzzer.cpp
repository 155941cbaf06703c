// SPDX-License-Identifier: Apache-2.0
// The JSON span editor against nlohmann json as the oracle. The input is a
// text, then after each NUL byte one key of the path. For any text, setting
// and deleting the member at the path either refuses with no edits, or gives
// edits that are in order and do not overlap, and a text that scans again;
// where nlohmann reads the text, it reads in the result the value expected at
// the path and every other member unchanged.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "setup/json/edit.h"
#include "text/utf8.h"

namespace {

using ostrel::fuzz::Check;
using namespace ostrel::setup;
using Json = nlohmann::ordered_json;

constexpr JsonSyntax kSyntax{.comments = true};
constexpr std::size_t kMostKeys = 4;

// Whether nlohmann reads the text's comments as the scanner does: it also
// ends a line comment at a carriage return, the scanner only at a line feed.
bool CommentsReadAlike(std::string_view text) {
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') return false;
  }
  return true;
}

std::optional<Json> Oracle(std::string_view text) {
  Json read = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (read.is_discarded()) return std::nullopt;
  return read;
}

// The value the edit writes, chosen by the input, and what nlohmann reads of it.
struct Value {
  Node node;
  Json json;
};

Value ValueFor(std::size_t choice) {
  switch (choice % 3) {
    case 0:
      return {Node::String("v\"\n"), Json("v\"\n")};
    case 1:
      return {Node::Number(-7), Json(-7)};
    default:
      break;
  }
  Node node = Node::Object();
  node.Add("n", Node::Array({Node::String("w"), Node::Number(0)}));
  return {std::move(node), Json{{"n", Json::array({"w", 0})}}};
}

// The edits are in the text's order, within it, and none overlaps the next.
void CheckEdits(std::string_view text, const PathEdit& edit) {
  if (!edit.problem.empty()) {
    Check(edit.edits.empty(), "a refusal edits nothing", text);
    return;
  }
  std::size_t cursor = 0;
  for (const Edit& each : edit.edits) {
    Check(each.span.begin <= each.span.end && each.span.end <= text.size(), "within the text",
          text);
    Check(each.span.begin >= cursor, "in order, not overlapping", text);
    cursor = each.span.end;
  }
}

std::string Result(std::string_view text, const PathEdit& edit) {
  const std::optional<std::string> result = Apply(text, edit.edits);
  Check(result.has_value(), "the edits apply", text);
  Check(ScanJson(*result, kSyntax).problem.empty(), "the result scans again", *result);
  return *result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> strings = ostrel::fuzz::SplitAtNul(ostrel::fuzz::AsText(data, size));
  const std::string text = strings.front();
  std::vector<std::string> path(strings.begin() + 1,
                                strings.begin() + std::min(strings.size(), kMostKeys + 1));
  if (path.empty()) path.push_back("k");
  for (const std::string& key : path) {
    if (!ostrel::utf8::IsValid(key)) return 0;
  }
  const Document document = ReadDocument(text, kSyntax);
  const Value value = ValueFor(text.size());

  // What nlohmann reads of the text before the edit: an empty object for a
  // text of blanks and comments, which the editor starts a document in.
  std::optional<Json> before;
  if (document.problem.empty() && CommentsReadAlike(text)) {
    before = document.scanned.root ? Oracle(text) : std::optional<Json>(Json::object());
  }

  const PathEdit modified = Modify(document, path, value.node);
  CheckEdits(text, modified);
  if (modified.problem.empty()) {
    const std::string result = Result(text, modified);
    if (before) {
      Json expected = *before;
      Json* at = &expected;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) at = &(*at)[path[i]];
      (*at)[path.back()] = value.json;
      const std::optional<Json> after = Oracle(result);
      Check(after.has_value(), "nlohmann reads the result", result);
      Check(*after == expected, "the value at the path, every other member unchanged", result);
    }
  }

  const PathEdit deleted = Delete(document, path);
  CheckEdits(text, deleted);
  if (deleted.problem.empty() && document.scanned.root) {
    const std::string result = Result(text, deleted);
    if (before) {
      Json expected = *before;
      Json* at = &expected;
      for (std::size_t i = 0; i + 1 < path.size() && at != nullptr; ++i) {
        const auto found = at->find(path[i]);
        at = found == at->end() ? nullptr : &*found;
      }
      if (at != nullptr) at->erase(path.back());
      const std::optional<Json> after = Oracle(result);
      Check(after.has_value(), "nlohmann reads the result", result);
      Check(*after == expected, "the member gone, every other member unchanged", result);
    }
  }
  return 0;
}
