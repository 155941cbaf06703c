#include "protocol/hex_decode.h"

namespace ostrel::protocol {

std::optional<std::string> HexDecode(std::string_view) { return std::nullopt; }  // TODO

}  // namespace ostrel::protocol
