// SPDX-License-Identifier: Apache-2.0
#include "setup/text_diff.h"

#include <algorithm>
#include <vector>

namespace ostrel::setup {
namespace {

constexpr std::string_view kNoFinalNewline = "\\ No newline at end of file\n";

// A text's lines, each with its line end when it has one.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

void AddLine(char mark, std::string_view line, std::string& out) {
  out += mark;
  out += line;
  if (!line.ends_with('\n')) {
    out += '\n';
    out += kNoFinalNewline;
  }
}

// "start,count" as a unified diff writes a range; an empty range names the
// line before it.
std::string Range(std::size_t start, std::size_t count) {
  const std::size_t first = count == 0 ? start : start + 1;
  return std::to_string(first) + "," + std::to_string(count);
}

}  // namespace

std::string LineDiff(std::string_view before, std::string_view after, std::string_view before_label,
                     std::string_view after_label) {
  std::string out;
  out += "--- ";
  out += before_label;
  out += "\n+++ ";
  out += after_label;
  out += '\n';
  const std::vector<std::string_view> a = SplitLines(before);
  const std::vector<std::string_view> b = SplitLines(after);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  if (prefix == a.size() && prefix == b.size()) return out;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::size_t lead = std::min(prefix, kDiffContext);
  const std::size_t trail = std::min(suffix, kDiffContext);
  const std::size_t start = prefix - lead;
  const std::size_t a_end = a.size() - suffix + trail;
  const std::size_t b_end = b.size() - suffix + trail;
  out += "@@ -" + Range(start, a_end - start) + " +" + Range(start, b_end - start) + " @@\n";
  for (std::size_t i = start; i < prefix; ++i) AddLine(' ', a[i], out);
  for (std::size_t i = prefix; i < a.size() - suffix; ++i) AddLine('-', a[i], out);
  for (std::size_t i = prefix; i < b.size() - suffix; ++i) AddLine('+', b[i], out);
  for (std::size_t i = a.size() - suffix; i < a_end; ++i) AddLine(' ', a[i], out);
  return out;
}

}  // namespace ostrel::setup
