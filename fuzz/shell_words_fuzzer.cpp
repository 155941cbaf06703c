// SPDX-License-Identifier: Apache-2.0
// The shell-word pass on one command text: the lexer and the expander are
// total, the derived words stay within their bound and are new text, and the
// URLs they add come after the written ones without disturbing them; a text
// that the pass skips as written hides no host.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_helpers.h"
#include "shell/as_written.h"
#include "shell/derived_words.h"
#include "shell/expand.h"
#include "shell/lexer.h"
#include "url/extract_urls.h"
#include "url_invariants.h"

namespace {

// The hook's limit on the URLs of one tool call.
constexpr std::size_t kLimit = 101;

void CheckDerivedWords(std::string_view text, const std::vector<std::string>& words) {
  std::size_t bytes = 0;
  for (const std::string& word : words) {
    bytes += word.size();
    ostrel::fuzz::Check(!word.empty(), "no empty derived word");
    ostrel::fuzz::Check(text.find(word) == std::string_view::npos,
                        "no derived word held verbatim in the text", word);
  }
  ostrel::fuzz::Check(bytes <= ostrel::shell::DerivedBytesBound(text.size()),
                      "derived words within their byte bound");
}

bool IsDerivedWord(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& derived : words) {
    if (derived == word) return true;
  }
  return false;
}

// The written URLs come first, as ExtractWrittenUrls gives them; the traced
// list is the same list, derived exactly past the written ones, each from a
// derived word.
void CheckUrls(const std::vector<std::string>& strings, const std::vector<std::string>& words) {
  const std::vector<std::string> urls = ostrel::ExtractUrls(strings, kLimit);
  const std::vector<std::string> written = ostrel::ExtractWrittenUrls(strings, kLimit);
  ostrel::fuzz::CheckUrlList(urls, kLimit);
  ostrel::fuzz::Check(urls.size() >= written.size(), "no written URL removed");
  for (std::size_t i = 0; i < written.size(); ++i) {
    ostrel::fuzz::Check(urls[i] == written[i], "written URLs first, in order", written[i]);
  }
  if (words.empty()) {
    ostrel::fuzz::Check(urls.size() == written.size(), "no derived words, no added URL");
  }
  const std::vector<ostrel::ExtractedUrl> traced = ostrel::ExtractUrlsTraced(strings, kLimit);
  ostrel::fuzz::Check(traced.size() == urls.size(), "traced gives as many URLs");
  for (std::size_t i = 0; i < traced.size(); ++i) {
    const ostrel::ExtractedUrl& entry = traced[i];
    ostrel::fuzz::Check(entry.url == urls[i], "traced gives the same URLs", entry.url);
    ostrel::fuzz::Check(entry.derived == (i >= written.size()),
                        "derived exactly past the written URLs", entry.url);
    if (entry.derived) {
      ostrel::fuzz::Check(IsDerivedWord(words, entry.word), "traced from a derived word",
                          entry.word);
    }
  }
}

// The scheme and host of a normalized URL: what a word cut where the text
// goes on (at an operator) may still share with the written URL, whose path
// the text may carry further.
std::string_view Origin(std::string_view url) {
  const std::size_t host = url.find("//");
  return url.substr(0, host == std::string_view::npos ? url.size() : url.find('/', host + 2));
}

// Every host of the words that reading a skipped text would give is one
// that the text shows as written.
void CheckSkipHidesNothing(std::string_view text) {
  const std::vector<std::string> written = ostrel::ExtractWrittenUrls({std::string(text)}, kLimit);
  if (written.size() >= kLimit) return;
  for (ostrel::shell::DerivedWord& derived : ostrel::shell::DeriveAllWordsUnskipped(text).words) {
    std::string& word = derived.text;
    // A word that starts with a URL is read with its line breaks removed,
    // which the same text inside a longer one is not: such readings are the
    // scheme pass's own, not words the scan hid.
    std::replace_if(
        word.begin(), word.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    for (const std::string& url : ostrel::ExtractWrittenUrls({word}, kLimit)) {
      const bool shown = std::any_of(written.begin(), written.end(), [&](const std::string& w) {
        return Origin(w) == Origin(url);
      });
      ostrel::fuzz::Check(shown, "a text skipped as written hides no host", url);
    }
  }
}

}  // namespace

// The whole input is one command text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  static_cast<void>(ostrel::shell::Lex(text));
  static_cast<void>(ostrel::shell::ExpandScript(text));
  const std::vector<std::string> words = ostrel::shell::DeriveWords(text);
  CheckDerivedWords(text, words);
  // The scan that skips a text must hide no host that reading it gives.
  if (ostrel::shell::WordsAreAsWritten(text)) CheckSkipHidesNothing(text);
  CheckUrls({std::string(text)}, words);
  return 0;
}
