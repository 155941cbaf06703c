// SPDX-License-Identifier: Apache-2.0
#include "protocol/hex_decode.h"

#include <cstddef>

#include "text/ascii.h"

namespace ostrel::protocol {
namespace {

constexpr unsigned kHexBase = 16;

}  // namespace

std::optional<std::string> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::optional<unsigned> high = ascii::HexDigitValue(text[i]);
    const std::optional<unsigned> low = ascii::HexDigitValue(text[i + 1]);
    if (!high || !low) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*high * kHexBase + *low));
  }
  return bytes;
}

}  // namespace ostrel::protocol
