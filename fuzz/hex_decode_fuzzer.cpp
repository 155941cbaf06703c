// SPDX-License-Identifier: Apache-2.0
#include <cctype>

#include "fuzz_helpers.h"
#include "protocol/hex_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  const auto bytes = ostrel::protocol::HexDecode(text);
  if (!bytes) return 0;
  Check(bytes->size() * 2 == text.size(), "two digits per byte");
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    const auto byte = static_cast<unsigned char>((*bytes)[i]);
    const auto high = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i])));
    const auto low = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i + 1])));
    Check(kDigits[byte >> 4] == high && kDigits[byte & 0xF] == low, "round trip", text);
  }
  return 0;
}
