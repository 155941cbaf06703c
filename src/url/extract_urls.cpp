// SPDX-License-Identifier: Apache-2.0
#include "url/extract_urls.h"

#include "url/bare_host_pass.h"
#include "url/scheme_pass.h"
#include "url/url_collector.h"

namespace ostrel {

// Each string is searched for URLs with a scheme first, then for host names
// written without one outside those URLs.
std::vector<std::string> ExtractWrittenUrls(const std::vector<std::string>& strings,
                                            std::size_t limit) {
  UrlCollector collector(limit);
  for (const std::string& text : strings) {
    const std::vector<UrlSpan> spans = FindSchemeUrls(text, collector);
    FindBareHosts(text, spans, collector);
    if (collector.Full()) break;
  }
  return collector.TakeUrls();
}

std::vector<std::string> ExtractUrls(const std::vector<std::string>& strings, std::size_t limit) {
  return ExtractWrittenUrls(strings, limit);
}

std::vector<ExtractedUrl> ExtractUrlsTraced(const std::vector<std::string>& strings,
                                            std::size_t limit) {
  std::vector<ExtractedUrl> out;
  for (std::string& url : ExtractUrls(strings, limit)) out.push_back({std::move(url), false, {}});
  return out;
}

}  // namespace ostrel
