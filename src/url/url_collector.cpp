// SPDX-License-Identifier: Apache-2.0
#include "url/url_collector.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "url/normalize.h"
#include "url/private_network.h"

namespace ostrel {
namespace {

// Texts up to this size are remembered in a table while the tables hold less
// than kRememberedBytesBudget bytes of text; of longer texts only the last one
// is remembered (URLs nested in a long path give the same text in a row).
constexpr std::size_t kMaxRememberedTextBytes = 256;
constexpr std::size_t kRememberedBytesBudget = std::size_t{1} << 20;

}  // namespace

void UrlCollector::Add(std::string url) {
  // A linear search: the list holds at most `limit_` entries.
  if (url.empty() || Full() || IsPrivateNetworkUrl(url) ||
      std::find(urls_.begin(), urls_.end(), url) != urls_.end()) {
    return;
  }
  urls_.push_back(std::move(url));
}

std::string UrlCollector::NormalizedPublicUrl(std::string_view url_text) {
  const bool short_text = url_text.size() <= kMaxRememberedTextBytes;
  if (short_text) {
    const auto it = normalized_texts_.find(url_text);
    if (it != normalized_texts_.end()) return it->second;
  }
  std::string url = NormalizeUrl(url_text);
  if (!url.empty() && IsPrivateNetworkUrl(url)) url.clear();
  if (short_text && Remember(url_text.size() + url.size())) {
    normalized_texts_.emplace(url_text, url);
  }
  return url;
}

void UrlCollector::AddWrittenUrl(std::string_view url_text) {
  if (url_text.size() <= kMaxRememberedTextBytes) {
    if (added_texts_.find(url_text) != added_texts_.end()) return;
    if (Remember(url_text.size())) added_texts_.emplace(url_text);
  } else {
    if (url_text == last_long_text_) return;
    last_long_text_.assign(url_text);
  }
  std::vector<std::string> forms = NormalizeUrlCandidates(url_text);
  if (forms.empty()) return;
  Add(std::move(forms.front()));
  std::move(forms.begin() + 1, forms.end(), std::back_inserter(alternate_forms_));
}

bool UrlCollector::IsLastLongText(std::string_view prefix, std::string_view rest) const {
  const std::string_view last = last_long_text_;
  return last.size() == prefix.size() + rest.size() && last.size() > kMaxRememberedTextBytes &&
         last.starts_with(prefix) && last.ends_with(rest);
}

std::vector<std::string> UrlCollector::TakeUrls() {
  for (std::string& url : alternate_forms_) Add(std::move(url));
  alternate_forms_.clear();
  return std::move(urls_);
}

std::vector<std::string> UrlCollector::TakeAlternateForms() {
  std::vector<std::string> forms = std::move(alternate_forms_);
  alternate_forms_.clear();
  return forms;
}

bool UrlCollector::Remember(std::size_t bytes) {
  if (remembered_bytes_ + bytes > kRememberedBytesBudget) return false;
  remembered_bytes_ += bytes;
  return true;
}

}  // namespace ostrel
