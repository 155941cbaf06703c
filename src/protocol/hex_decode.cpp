#include "protocol/hex_decode.h"

#include <cstddef>

namespace ostrel::protocol {
namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";

// The value of one hex digit, or npos when the byte is not one.
std::size_t DigitValue(char c) {
  std::size_t value = kUpperDigits.find(c);
  if (value == std::string_view::npos) {
    value = kLowerDigits.find(c);
  }
  return value;
}

}  // namespace

std::optional<std::string> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::size_t high = DigitValue(text[i]);
    const std::size_t low = DigitValue(text[i + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace ostrel::protocol
