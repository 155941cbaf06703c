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
// sudo or xargs), its URL arguments that curl's globbing expands ({a,b}
// sets, [1-9] ranges); none when -g or --globoff turns globbing off, and
// none for any other command.
std::vector<std::string> CurlGlobArguments(const ExpandedCommand& command);

// The URLs curl's globbing makes of one URL argument, at most
// filters::kMaxCurlGlobUrls.
std::vector<std::string> CurlGlobUrls(std::string_view argument);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_CURL_URLS_H_
