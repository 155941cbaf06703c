// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_SCHEME_PASS_H_
#define OSTREL_URL_SCHEME_PASS_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "url/url_collector.h"

namespace ostrel {

// A stretch of a string that URLs written with a scheme cover.
struct UrlSpan {
  std::size_t start;
  std::size_t end;
  std::size_t expansion = std::string_view::npos;  // the first "$" or backquote inside
};

// Finds the URLs written with an http or https scheme in `text` and gives
// them to the collector. Returns the stretches that the URLs cover, in order,
// overlapping ones merged.
std::vector<UrlSpan> FindSchemeUrls(std::string_view text, UrlCollector& collector);

}  // namespace ostrel

#endif  // OSTREL_URL_SCHEME_PASS_H_
