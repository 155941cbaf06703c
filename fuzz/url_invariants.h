// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FUZZ_URL_INVARIANTS_H_
#define OSTREL_FUZZ_URL_INVARIANTS_H_

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "url/private_network.h"

namespace ostrel::fuzz {

// What every list of URLs found in a tool call promises: at most `limit`
// entries, each a normalized http(s) URL with a host (which may be
// dots only, as in http://./), none private, none twice. A normalized URL
// need not normalize again: the URL parser can write an international host
// name as a label that it would not accept as input.
inline void CheckUrlList(const std::vector<std::string>& urls, std::size_t limit) {
  Check(urls.size() <= limit, "no more URLs than the limit");
  for (std::size_t i = 0; i < urls.size(); ++i) {
    const std::string& url = urls[i];
    Check(url.starts_with("http://") || url.starts_with("https://"), "http or https", url);
    const std::size_t host = url.find("://") + 3;
    Check(host < url.size() && url[host] != '/', "a host", url);
    Check(url.find_first_of("?#") == std::string::npos, "no query or fragment", url);
    Check(!url.ends_with('/'), "no trailing slash", url);
    Check(!IsPrivateNetworkUrl(url), "not private", url);
    Check(std::find(urls.begin(), urls.begin() + static_cast<std::ptrdiff_t>(i), url) ==
              urls.begin() + static_cast<std::ptrdiff_t>(i),
          "no duplicate", url);
  }
}

}  // namespace ostrel::fuzz

#endif  // OSTREL_FUZZ_URL_INVARIANTS_H_
