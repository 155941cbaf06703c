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

// Which of a curl command's words curl reads as URLs (words[0] is curl): its
// operands and the values of --url, skipping the values of options that take
// one. `globbing` is false when -g or --globoff turns globbing off.
struct CurlUrlWords {
  std::vector<std::size_t> indices;
  bool globbing = true;
};
CurlUrlWords FindCurlUrlWords(const std::vector<std::string>& words);

// The URLs curl makes of one URL argument, in curl's order, at most
// `max_urls` of them (the first ones). Empty when the argument holds no
// glob, or holds one that curl rejects. Never throws.
std::vector<std::string> ExpandCurlGlob(std::string_view url, std::size_t max_urls);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_CURL_GLOB_H_
