// SPDX-License-Identifier: Apache-2.0
// tr on bytes: the first set (or its complement, in ascending byte order)
// deleted or translated into the second, padded with its last byte; then
// runs of a byte of the squeezed set (the second, else the first) made one.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "filters/decoders.h"

namespace ostrel::filters {
namespace {

constexpr std::size_t kBytes = 256;
using ByteSet = std::array<bool, kBytes>;

ByteSet SetOf(std::string_view bytes) {
  ByteSet set{};
  for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// The first set's bytes as tr reads it: as written, or its complement.
std::string Domain(const Filter& filter) {
  if (!filter.complement) return filter.set1;
  const ByteSet written = SetOf(filter.set1);
  std::string domain;
  for (std::size_t c = 0; c < kBytes; ++c) {
    if (!written[c]) domain += static_cast<char>(c);
  }
  return domain;
}

}  // namespace

void Translate(const Filter& filter, std::string_view input, BoundedOutput& out) {
  const std::string domain = Domain(filter);
  const bool translating = !filter.delete_set && !filter.set2.empty();
  std::array<char, kBytes> map{};
  for (std::size_t c = 0; c < kBytes; ++c) map[c] = static_cast<char>(c);
  if (translating) {
    for (std::size_t k = 0; k < domain.size(); ++k) {
      map[static_cast<unsigned char>(domain[k])] =
          filter.set2[k < filter.set2.size() ? k : filter.set2.size() - 1];
    }
  }
  const ByteSet deleted = filter.delete_set ? SetOf(domain) : ByteSet{};
  // With two sets, the second is squeezed; with one, the first.
  const bool two_sets = filter.delete_set ? filter.squeeze : translating;
  const ByteSet squeezed =
      filter.squeeze ? SetOf(two_sets ? std::string_view(filter.set2) : std::string_view(domain))
                     : ByteSet{};
  bool have_last = false;
  char last = 0;
  for (const char in : input) {
    if (deleted[static_cast<unsigned char>(in)]) continue;
    const char c = map[static_cast<unsigned char>(in)];
    if (have_last && c == last && squeezed[static_cast<unsigned char>(c)]) continue;
    if (!out.Put(c)) return;
    have_last = true;
    last = c;
  }
}

}  // namespace ostrel::filters
