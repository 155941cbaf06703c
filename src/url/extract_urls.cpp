// SPDX-License-Identifier: Apache-2.0
#include "url/extract_urls.h"

#include <utility>

#include "shell/derived_words.h"
#include "url/bare_host_pass.h"
#include "url/scheme_pass.h"
#include "url/url_collector.h"

namespace ostrel {
namespace {

// Both passes over one text: URLs with a scheme first, then host names
// written without one outside those URLs.
void FindUrls(std::string_view text, UrlCollector& collector) {
  const std::vector<UrlSpan> spans = FindSchemeUrls(text, collector);
  FindBareHosts(text, spans, collector);
}

// The URLs written in the strings, alternate forms last, each marked as
// not derived.
void AddWrittenUrls(const std::vector<std::string>& strings, UrlCollector& collector,
                    std::vector<ExtractedUrl>& out) {
  for (const std::string& text : strings) {
    FindUrls(text, collector);
    if (collector.Full()) break;
  }
  for (std::string& form : collector.TakeAlternateForms()) collector.Add(std::move(form));
  for (std::size_t i = 0; i < collector.Size(); ++i)
    out.push_back({collector.At(i), false, {}, {}});
}

// The URLs of the words a shell makes of the strings, after the written
// ones; each is marked with the word it came from. A URL that does not fit
// under the limit fills it, as written ones do, which tells the caller that
// the call held more.
// Returns whether every string's words were read whole.
bool AddDerivedUrls(const std::vector<std::string>& strings, UrlCollector& collector,
                    std::vector<ExtractedUrl>& out) {
  std::vector<shell::DerivedWord> alternate_words;
  std::vector<std::string> alternate_forms;
  bool read_whole = true;
  for (const std::string& text : strings) {
    if (collector.Full()) break;
    shell::DerivedWords derived = shell::DeriveAllWords(text);
    read_whole = read_whole && derived.complete;
    for (shell::DerivedWord& word : derived.words) {
      const std::size_t before = collector.Size();
      FindUrls(word.text, collector);
      for (std::size_t i = before; i < collector.Size(); ++i) {
        out.push_back({collector.At(i), true, word.text, word.via});
      }
      for (std::string& form : collector.TakeAlternateForms()) {
        alternate_forms.push_back(std::move(form));
        alternate_words.push_back(word);
      }
      if (collector.Full()) break;
    }
  }
  for (std::size_t i = 0; i < alternate_forms.size(); ++i) {
    const std::size_t before = collector.Size();
    collector.Add(std::move(alternate_forms[i]));
    if (collector.Size() > before) {
      out.push_back({collector.At(before), true, alternate_words[i].text, alternate_words[i].via});
    }
  }
  return read_whole;
}

}  // namespace

std::vector<std::string> ExtractWrittenUrls(const std::vector<std::string>& strings,
                                            std::size_t limit) {
  UrlCollector collector(limit);
  for (const std::string& text : strings) {
    FindUrls(text, collector);
    if (collector.Full()) break;
  }
  return collector.TakeUrls();
}

UrlExtraction ExtractToolCallUrls(const std::vector<std::string>& strings, std::size_t limit) {
  UrlCollector collector(limit);
  UrlExtraction out;
  AddWrittenUrls(strings, collector, out.urls);
  out.read_whole = AddDerivedUrls(strings, collector, out.urls);
  return out;
}

std::vector<ExtractedUrl> ExtractUrlsTraced(const std::vector<std::string>& strings,
                                            std::size_t limit) {
  return ExtractToolCallUrls(strings, limit).urls;
}

std::vector<std::string> UrlsOf(std::vector<ExtractedUrl> found) {
  std::vector<std::string> urls;
  urls.reserve(found.size());
  for (ExtractedUrl& url : found) urls.push_back(std::move(url.url));
  return urls;
}

std::vector<std::string> ExtractUrls(const std::vector<std::string>& strings, std::size_t limit) {
  return UrlsOf(ExtractToolCallUrls(strings, limit).urls);
}

}  // namespace ostrel
