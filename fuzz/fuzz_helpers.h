// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FUZZ_FUZZ_HELPERS_H_
#define OSTREL_FUZZ_FUZZ_HELPERS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at NUL bytes into the strings of one tool call.
inline std::vector<std::string> SplitAtNul(std::string_view text) {
  std::vector<std::string> strings;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nul = text.find('\0', start);
    strings.emplace_back(text.substr(start, nul - start));
    if (nul == std::string_view::npos) return strings;
    start = nul + 1;
  }
}

// Stops the run with a message when an invariant does not hold.
inline void Check(bool holds, const char* what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

}  // namespace ostrel::fuzz

#endif  // OSTREL_FUZZ_FUZZ_HELPERS_H_
