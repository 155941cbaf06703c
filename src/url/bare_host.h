// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_BARE_HOST_H_
#define OSTREL_URL_BARE_HOST_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

struct BareHostInfo {
  bool valid = false;      // a well-formed dotted host name
  bool is_ipv4 = false;    // four decimal octets
  std::size_t labels = 0;  // dot-separated labels, 0 when not valid
};

BareHostInfo InspectBareHost(std::string_view host);

// Judges the token text[start, end) of a shell-like string: "http://" followed
// by the text to read as a URL, or "" when the token is no web address.
std::string BareHostCandidate(std::string_view text, std::size_t start, std::size_t end);

}  // namespace ostrel

#endif  // OSTREL_URL_BARE_HOST_H_
