// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_CURL_URL_WORDS_H_
#define OSTREL_FILTERS_CURL_URL_WORDS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel::filters {

// Which of a curl command's words curl reads as URLs (words[0] is curl): its
// operands and the values of --url, skipping the values of options that take
// one. `globbing` is false when -g or --globoff turns globbing off.
struct CurlUrlWords {
  std::vector<std::size_t> indices;
  bool globbing = true;
};
CurlUrlWords FindCurlUrlWords(const std::vector<std::string>& words);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_CURL_URL_WORDS_H_
