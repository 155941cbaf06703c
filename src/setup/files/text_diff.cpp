// SPDX-License-Identifier: Apache-2.0
#include "setup/files/text_diff.h"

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

bool StartsLine(std::string_view text, std::size_t at) { return at == 0 || text[at - 1] == '\n'; }

}  // namespace

std::string LineDiff(std::string_view before, std::string_view after, std::string_view before_label,
                     std::string_view after_label) {
  std::string out;
  out += "--- ";
  out += before_label;
  out += "\n+++ ";
  out += after_label;
  out += '\n';
  if (before == after) return out;
  // The whole lines both texts begin with...
  const std::size_t common = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
      before.begin());
  const std::size_t head = common == 0 ? 0 : before.rfind('\n', common - 1) + 1;
  // ...and end with, not overlapping those.
  const std::size_t room = std::min(before.size(), after.size()) - head;
  std::size_t tail = 0;
  while (tail < room && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  std::size_t a_tail = before.size() - tail;
  while (a_tail < before.size() && !(StartsLine(before, a_tail) &&
                                     StartsLine(after, a_tail + after.size() - before.size()))) {
    const std::size_t newline = before.find('\n', a_tail);
    a_tail = newline == std::string_view::npos ? before.size() : newline + 1;
  }
  const std::size_t b_tail = a_tail + after.size() - before.size();

  // Only the lines of the change and of its context are split.
  const auto head_lines =
      static_cast<std::size_t>(std::count(before.begin(), before.begin() + head, '\n'));
  std::size_t context = head;
  std::size_t lead = 0;
  for (; lead < kDiffContext && context > 0; ++lead) {
    const std::size_t newline =
        context >= 2 ? before.rfind('\n', context - 2) : std::string_view::npos;
    context = newline == std::string_view::npos ? 0 : newline + 1;
  }
  const std::vector<std::string_view> removed = SplitLines(before.substr(head, a_tail - head));
  const std::vector<std::string_view> added = SplitLines(after.substr(head, b_tail - head));
  std::vector<std::string_view> trail_lines;
  std::string_view rest = before.substr(a_tail);
  while (!rest.empty() && trail_lines.size() < kDiffContext) {
    const std::size_t end = rest.find('\n');
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    trail_lines.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  const std::size_t start = head_lines - lead;
  out += "@@ -" + Range(start, lead + removed.size() + trail_lines.size()) + " +" +
         Range(start, lead + added.size() + trail_lines.size()) + " @@\n";
  for (const std::string_view line : SplitLines(before.substr(context, head - context))) {
    AddLine(' ', line, out);
  }
  for (const std::string_view line : removed) AddLine('-', line, out);
  for (const std::string_view line : added) AddLine('+', line, out);
  for (const std::string_view line : trail_lines) AddLine(' ', line, out);
  return out;
}

}  // namespace ostrel::setup
