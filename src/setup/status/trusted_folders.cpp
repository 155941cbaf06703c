// SPDX-License-Identifier: Apache-2.0
#include "setup/status/trusted_folders.h"

#include <array>
#include <map>

#include "setup/json/edit.h"
#include "text/ascii.h"

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

// The trust levels Gemini accepts besides the untrusting one, and the one
// whose rule is about the folder above the path written.
constexpr std::string_view kTrustParent = "TRUST_PARENT";
constexpr auto kTrustLevels = std::to_array<std::string_view>({"TRUST_FOLDER", kTrustParent});

// A path as Gemini compares it: absolute, links resolved where it exists,
// lower-cased where the file system ignores letter case.
std::string Comparable(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  std::string text = (error ? absolute.lexically_normal() : resolved).string();
#ifdef __APPLE__
  for (char& c : text) c = ascii::Lower(c);
#endif
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

bool Holds(std::string_view outer, std::string_view inner) {
  if (!inner.starts_with(outer)) return false;
  return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

}  // namespace

std::optional<std::string> UntrustingRule(std::string_view text, const fs::path& folder,
                                          std::string_view untrusted) {
  const Document document = ReadDocument(text, JsonSyntax{.comments = true});
  if (!document.problem.empty() || !document.scanned.root ||
      document.scanned.root->kind != JsonKind::kObject) {
    return std::nullopt;
  }
  // A path written twice keeps its last level, as JavaScript's reader does.
  std::map<std::string, std::string, std::less<>> rules;
  for (const JsonMember& member : document.root_members) {
    const std::optional<std::string> level = StringValue(document.text, &member);
    if (!level) return std::nullopt;
    bool known = *level == untrusted;
    for (const std::string_view trusted : kTrustLevels) known = known || *level == trusted;
    if (!known) return std::nullopt;
    rules[member.name] = *level;
  }
  const std::string location = Comparable(folder);
  std::size_t longest = 0;
  std::optional<std::string> deciding;
  std::string deciding_level;
  for (const auto& [path, level] : rules) {
    const fs::path written(path);
    const fs::path effective = level == kTrustParent ? written.parent_path() : written;
    if (!Holds(Comparable(effective), location)) continue;
    const std::size_t length = Comparable(written).size();
    if (deciding && length <= longest) continue;
    longest = length;
    deciding = path;
    deciding_level = level;
  }
  if (deciding_level != untrusted) return std::nullopt;
  return deciding;
}

}  // namespace ostrel::setup
