// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_PROTOCOL_HEX_DECODE_H_
#define OSTREL_PROTOCOL_HEX_DECODE_H_

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::protocol {

// Decodes hex text (either letter case) into bytes; no value when the text is
// not valid hex. The empty text gives an empty string.
std::optional<std::string> HexDecode(std::string_view text);

}  // namespace ostrel::protocol

#endif  // OSTREL_PROTOCOL_HEX_DECODE_H_
