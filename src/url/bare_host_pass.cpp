// SPDX-License-Identifier: Apache-2.0
#include "url/bare_host_pass.h"

#include <cstring>
#include <string>

#include "url/bare_host.h"
#include "url/byte_classes.h"

namespace ostrel {
namespace {

bool IsTokenBreak(char c) { return InClass(c, kTokenBreakByte); }

// Whether the token that starts at `start` lies in the span, before any
// expansion in it.
bool CoveredBySpan(const UrlSpan& span, std::size_t start) {
  return span.start <= start &&
         (span.expansion == std::string_view::npos || start <= span.expansion);
}

}  // namespace

// Only tokens with a "." can be a host, so the pass jumps from dot to dot and
// widens each to its token.
void FindBareHosts(std::string_view text, const std::vector<UrlSpan>& spans,
                   UrlCollector& collector) {
  const std::size_t size = text.size();
  std::size_t pos = 0;  // the start of the string or behind a token
  std::size_t span = 0;
  while (pos < size && !collector.Full()) {
    const void* dot = std::memchr(text.data() + pos, '.', size - pos);
    if (dot == nullptr) return;
    std::size_t start = static_cast<std::size_t>(static_cast<const char*>(dot) - text.data());
    std::size_t end = start + 1;
    while (start > pos && !IsTokenBreak(text[start - 1])) --start;
    while (end < size && !IsTokenBreak(text[end])) ++end;
    pos = end;
    while (span < spans.size() && spans[span].end <= start) ++span;
    if (span < spans.size() && CoveredBySpan(spans[span], start)) continue;
    const std::string url = BareHostCandidate(text, start, end);
    if (!url.empty()) collector.AddWrittenUrl(url);
  }
}

}  // namespace ostrel
