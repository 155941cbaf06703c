// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_CURL_OPTIONS_H_
#define OSTREL_FILTERS_CURL_OPTIONS_H_

#include <string_view>

namespace ostrel::filters {

// No short form.
constexpr char kNoLetter = '\0';

// One of curl's options.
struct CurlOption {
  char letter;            // the short form, or kNoLetter
  std::string_view name;  // the long form, as curl looks it up
  bool takes_value;       // the next word (or the rest of a short cluster) is its value
};

// The option a long name (without its "--") names, as curl matches it: the
// whole name in any letter case, else the one name it begins; a "no-" name
// only as a whole, which sets `negated`. Null for a name curl rejects as
// unknown or ambiguous.
const CurlOption* FindLongCurlOption(std::string_view name, bool& negated);

// The option a short letter names; null for a letter curl does not know.
const CurlOption* FindShortCurlOption(char letter);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_CURL_OPTIONS_H_
