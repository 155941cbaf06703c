// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_CURL_URLS_H_
#define OSTREL_SHELL_CURL_URLS_H_

#include <string>
#include <string_view>
#include <vector>

#include "shell/expand.h"

namespace ostrel::shell {

// How the URLs that curl's globbing makes are named where they came from.
inline constexpr std::string_view kCurlGlobbing = "curl's globbing";

// When the command is curl (run directly or through a wrapper such as env,
// sudo or xargs), the URLs its globbing makes of its URL arguments ({a,b}
// sets, [1-9] ranges), at most filters::kMaxCurlGlobUrls of each; none when
// -g or --globoff turns globbing off, and none for any other command.
std::vector<std::string> CurlGlobUrls(const ExpandedCommand& command);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_CURL_URLS_H_
