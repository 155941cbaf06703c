// SPDX-License-Identifier: Apache-2.0
#include "fuzz_helpers.h"
#include "url/extract_urls.h"
#include "url_invariants.h"

// The first byte is the limit; the rest, split at NUL bytes, the strings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = data[0];
  const auto strings = ostrel::fuzz::SplitAtNul(ostrel::fuzz::AsText(data + 1, size - 1));
  ostrel::fuzz::CheckUrlList(ostrel::ExtractUrls(strings, limit), limit);
  return 0;
}
