// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_CURL_GLOB_H_
#define OSTREL_FILTERS_CURL_GLOB_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// curl's own globbing of its URL arguments: {a,b} sets and [1-9], [a-z],
// [01-10], [1-10:2] ranges, which curl expands itself after the shell.
namespace ostrel::filters {

// The most URLs one argument is expanded to.
inline constexpr std::size_t kMaxCurlGlobUrls = 64;

// The URLs curl makes of one URL argument, in curl's order, at most
// `max_urls` of them (the first ones). Empty when globbing changes nothing
// in the argument (no glob, no escape of a glob byte), or when it holds a
// glob that curl rejects. Never throws.
std::vector<std::string> ExpandCurlGlob(std::string_view url, std::size_t max_urls);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_CURL_GLOB_H_
