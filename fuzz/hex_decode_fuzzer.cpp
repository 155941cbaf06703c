// SPDX-License-Identifier: Apache-2.0
#include <cctype>
#include <string>

#include "cmdline/hex.h"
#include "fuzz_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  const auto bytes = ostrel::cmdline::HexDecode(text);
  if (!bytes) return 0;
  Check(bytes->size() * 2 == text.size(), "two digits per byte");
  // Encoding gives the text back, in lower case.
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Check(ostrel::cmdline::HexEncode(*bytes) == lower, "round trip", text);
  return 0;
}
