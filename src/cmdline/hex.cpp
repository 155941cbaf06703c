// SPDX-License-Identifier: Apache-2.0
#include "cmdline/hex.h"

#include <cstddef>

#include "text/ascii.h"

namespace ostrel::cmdline {
namespace {

constexpr unsigned kHexBase = 16;

}  // namespace

std::string HexEncode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) ascii::AppendHexByte(out, c);
  return out;
}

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

}  // namespace ostrel::cmdline
