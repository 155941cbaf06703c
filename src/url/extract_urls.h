// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_EXTRACT_URLS_H_
#define OSTREL_URL_EXTRACT_URLS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

// Every web address that the strings reach, normalized, without private
// addresses, each once, at most `limit` of them, in the order found (alternate
// forms with encoded dots last).
std::vector<std::string> ExtractUrls(const std::vector<std::string>& strings, std::size_t limit);

}  // namespace ostrel

#endif  // OSTREL_URL_EXTRACT_URLS_H_
