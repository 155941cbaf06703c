// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_BARE_HOST_PASS_H_
#define OSTREL_URL_BARE_HOST_PASS_H_

#include <string_view>
#include <vector>

#include "url/scheme_pass.h"
#include "url/url_collector.h"

namespace ostrel {

// Reads every shell-like token of `text` outside the scheme URLs' spans as a
// host name written without a scheme, and gives the names that are web
// addresses to the collector. Text in a span behind its first "$" or
// backquote is read too, since a shell may substitute it.
void FindBareHosts(std::string_view text, const std::vector<UrlSpan>& spans,
                   UrlCollector& collector);

}  // namespace ostrel

#endif  // OSTREL_URL_BARE_HOST_PASS_H_
