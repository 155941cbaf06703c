// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TOOL_CALL_REPAIR_H_
#define OSTREL_TOOL_CALL_REPAIR_H_

#include <string>
#include <string_view>

namespace ostrel {

// The event text with what a strict JSON reader rejects repaired: the
// byte-order mark dropped, control bytes turned into spaces, every byte that
// does not start a well-formed UTF-8 sequence turned into U+FFFD, and every
// escaped surrogate without its partner turned into the escape of U+FFFD.
// Hosts normally send clean text, so the repaired text is only built from the
// first repair on: the result is a view of `text` when nothing needed repair,
// or of `repaired` (which starts empty) otherwise. Total: any bytes give a
// text.
std::string_view RepairEventText(std::string_view text, std::string& repaired);

}  // namespace ostrel

#endif  // OSTREL_TOOL_CALL_REPAIR_H_
