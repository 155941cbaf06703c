// SPDX-License-Identifier: Apache-2.0
// cut -b/-c, head and tail, as GNU coreutils cut them. GNU cut counts
// bytes for -c as for -b, and ends every line it prints with a line break,
// the last one too; head and tail count an unended last line as a line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/decoders.h"

namespace ostrel::filters {
namespace {

// Where the first `count` lines of `input` end.
std::size_t AfterLines(std::string_view input, std::uint64_t count) {
  std::size_t end = 0;
  for (std::uint64_t k = 0; k < count && end < input.size(); ++k) {
    const std::size_t newline = input.find('\n', end);
    end = newline == std::string_view::npos ? input.size() : newline + 1;
  }
  return end;
}

// Where the last `count` lines of `input` start.
std::size_t LastLines(std::string_view input, std::uint64_t count) {
  std::size_t start = input.size();
  if (count == 0) return start;
  // An unended last line is a line of its own; a last line break ends the
  // last line and starts none.
  std::size_t search = input.ends_with('\n') ? input.size() - 1 : input.size();
  for (std::uint64_t k = 0; k < count; ++k) {
    if (search == 0) return 0;
    const std::size_t newline = input.rfind('\n', search - 1);
    if (newline == std::string_view::npos) return 0;
    start = newline + 1;
    search = newline;
  }
  return start;
}

std::size_t Clamped(std::uint64_t count, std::size_t size) {
  return count < size ? static_cast<std::size_t>(count) : size;
}

bool Selected(const Filter& filter, std::uint64_t position) {
  const bool in_ranges =
      std::any_of(filter.ranges.begin(), filter.ranges.end(), [position](const auto& range) {
        return position >= range.first && position <= range.second;
      });
  return in_ranges != filter.complement;
}

}  // namespace

void CutCharacters(const Filter& filter, std::string_view input, BoundedOutput& out) {
  for (std::size_t start = 0; start < input.size();) {
    const std::size_t newline = input.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? input.size() : newline;
    const std::string_view line = input.substr(start, end - start);
    for (std::size_t k = 0; k < line.size(); ++k) {
      if (Selected(filter, k + 1) && !out.Put(line[k])) return;
    }
    if (!out.Put('\n')) return;
    start = end + 1;
  }
}

void Head(const Filter& filter, std::string_view input, BoundedOutput& out) {
  std::size_t end = 0;
  if (filter.lines) {
    end = filter.all_but_last ? LastLines(input, filter.count) : AfterLines(input, filter.count);
  } else {
    const std::size_t count = Clamped(filter.count, input.size());
    end = filter.all_but_last ? input.size() - count : count;
  }
  out.Put(input.substr(0, end));
}

void Tail(const Filter& filter, std::string_view input, BoundedOutput& out) {
  std::size_t start = 0;
  if (filter.lines) {
    start = filter.from_start ? AfterLines(input, filter.count == 0 ? 0 : filter.count - 1)
                              : LastLines(input, filter.count);
  } else if (filter.from_start) {
    start = Clamped(filter.count == 0 ? 0 : filter.count - 1, input.size());
  } else {
    start = input.size() - Clamped(filter.count, input.size());
  }
  out.Put(input.substr(start));
}

}  // namespace ostrel::filters
