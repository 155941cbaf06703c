// SPDX-License-Identifier: Apache-2.0
// The filters and bash's echo and printf on any bytes: each is total, and
// its output stays within its bound (a decompression bomb among the seeds
// stops there). The input is a command, a NUL, and the bytes the filter
// reads; a command whose first byte is \1 builds a filter of any kind
// directly from the bytes after it, so that every kind is reached with
// settings the command words could not give.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/filter.h"
#include "filters/print.h"
#include "fuzz_helpers.h"

namespace {

using ostrel::filters::Filter;
using ostrel::filters::FilterKind;
using ostrel::filters::FilterOutput;

constexpr char kWordSeparator = ' ';
constexpr char kBuiltFilter = '\1';
// The derived-bytes bound of the word pass: four times the input.
constexpr std::size_t kBoundFactor = 4;
constexpr std::size_t kKinds = static_cast<std::size_t>(FilterKind::kBunzip2) + 1;

std::vector<std::string> Words(std::string_view command) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= command.size()) {
    std::size_t end = command.find(kWordSeparator, start);
    if (end == std::string_view::npos) end = command.size();
    words.emplace_back(command.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// A filter from raw bytes: its kind, its flags and count, and its sets and
// ranges taken from what follows.
Filter Built(std::string_view recipe) {
  Filter filter;
  auto byte = [&recipe](std::size_t k) -> unsigned {
    return k < recipe.size() ? static_cast<unsigned char>(recipe[k]) : 0;
  };
  filter.kind = static_cast<FilterKind>(byte(0) % kKinds);
  const unsigned flags = byte(1);
  filter.ignore_garbage = (flags & 1) != 0;
  filter.delete_set = (flags & 2) != 0;
  filter.squeeze = (flags & 4) != 0;
  filter.complement = (flags & 8) != 0;
  filter.lines = (flags & 16) != 0;
  filter.from_start = (flags & 32) != 0;
  filter.all_but_last = (flags & 64) != 0;
  filter.force = (flags & 128) != 0;
  filter.count = byte(2) | (byte(3) << 8);
  const std::string_view rest = recipe.size() > 4 ? recipe.substr(4) : std::string_view();
  const std::size_t half = rest.size() / 2;
  filter.set1 = std::string(rest.substr(0, half));
  filter.set2 = std::string(rest.substr(half));
  for (std::size_t k = 0; k + 1 < rest.size() && filter.ranges.size() < 8; k += 2) {
    const std::uint64_t low = static_cast<unsigned char>(rest[k]);
    filter.ranges.emplace_back(low, low + static_cast<unsigned char>(rest[k + 1]));
  }
  return filter;
}

void CheckOutput(const FilterOutput& out, std::size_t bound) {
  ostrel::fuzz::Check(out.bytes.size() <= bound, "filter output within its bound");
  ostrel::fuzz::Check(!out.cut || out.bytes.size() == bound, "a cut output fills its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  const std::size_t nul = text.find('\0');
  const std::string_view command = text.substr(0, nul);
  const std::string_view input =
      nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
  // The bound the word pass gives, and now and then a small one, so that
  // cutting is reached everywhere.
  const std::size_t bound = size % 7 == 0 ? size % 61 : kBoundFactor * size;

  if (command.starts_with(kBuiltFilter)) {
    const FilterOutput out = ostrel::filters::ApplyFilter(Built(command.substr(1)), input, bound);
    CheckOutput(out, bound);
    return 0;
  }
  const std::vector<std::string> words = Words(command);
  if (const std::optional<Filter> filter = ostrel::filters::RecognizeFilter(words)) {
    const FilterOutput out = ostrel::filters::ApplyFilter(*filter, input, bound);
    CheckOutput(out, bound);
    if (filter->kind == FilterKind::kCat) {
      ostrel::fuzz::Check(input.starts_with(out.bytes), "cat gives its input");
    }
  }
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const std::optional<std::string> printed = ostrel::filters::PrintfOutput(args, bound);
  ostrel::fuzz::Check(!printed || printed->size() <= bound, "printf output within its bound");
  ostrel::filters::EchoOutput(args);
  return 0;
}
