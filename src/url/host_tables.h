#ifndef OSTREL_URL_HOST_TABLES_H_
#define OSTREL_URL_HOST_TABLES_H_

#include <array>
#include <string_view>

namespace ostrel {

// Bytes at the end of URL text that belong to the surrounding sentence or
// command rather than to the address.
inline constexpr std::string_view kTrailingPunctuation = "!\"'),.:;?]`}";

// Sorted tables are in ascending byte order and searched by binary search.
// TODO(url): fill in.
inline constexpr std::array<std::string_view, 1> kCommonTlds = {"com"};

}  // namespace ostrel

#endif  // OSTREL_URL_HOST_TABLES_H_
