// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TAMPER_NAME_FILTER_H_
#define OSTREL_TAMPER_NAME_FILTER_H_

#include <string_view>

// The cheap test that comes before any reading of a command: whether its
// text names anything the protection depends on at all.
namespace ostrel::tamper {

// Whether the text holds, letter case ignored, the name of a host's program
// or bypass variable, the last name of a protected file, or the hook's or
// the set-up tool's name, at the start of a word or of a path's component
// ("android" names no droid). Quotes and backslashes inside a name are skipped
// over ("q'w'en" names qwen), as a shell joins them; a name made by an
// expansion or a decoder is not seen. Reads the text once and copies
// nothing.
bool MayNameProtection(std::string_view text);

}  // namespace ostrel::tamper

#endif  // OSTREL_TAMPER_NAME_FILTER_H_
