// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_HEX_H_
#define OSTREL_CMDLINE_HEX_H_

#include <optional>
#include <string>
#include <string_view>

// The hex form of a socket path on the hook's command line (--endpoint-hex),
// so that a path with bytes awkward in a command line arrives intact.
namespace ostrel::cmdline {

// Lower-case hex, two digits per byte.
std::string HexEncode(std::string_view bytes);

// Decodes hex text (either letter case) into bytes; no value when the text is
// not valid hex. The empty text gives an empty string.
std::optional<std::string> HexDecode(std::string_view text);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_HEX_H_
