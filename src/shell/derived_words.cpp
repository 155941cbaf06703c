// SPDX-License-Identifier: Apache-2.0
#include "shell/derived_words.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "shell/as_written.h"
#include "shell/curl_urls.h"
#include "shell/expand.h"

namespace ostrel::shell {
namespace {

// Between the decoding of a text and the globbing of a curl command in it.
constexpr std::string_view kViaJoint = ", then ";

// Words up to this size are looked for in the text with a plain search.
constexpr std::size_t kShortWordBytes = 64;

// A URL needs the ":" of its scheme, a host name written without one
// needs a dot: a word with neither gives no address.
bool MayHoldAddress(std::string_view word) {
  return word.find_first_of(".:") != std::string_view::npos;
}

// Whether `text` holds `word`, in time linear in both (Knuth, Morris and
// Pratt): no text or word makes it quadratic, as a plain search can be, nor
// does a repetitive word make its tables quadratic to build.
bool ContainsLinear(std::string_view text, std::string_view word) {
  // fallback[i]: the length of the longest proper border of word[0..i].
  std::vector<std::size_t> fallback(word.size(), 0);
  for (std::size_t i = 1, k = 0; i < word.size(); ++i) {
    while (k > 0 && word[i] != word[k]) k = fallback[k - 1];
    if (word[i] == word[k]) ++k;
    fallback[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != word[k]) k = fallback[k - 1];
    if (text[i] == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// The places where a long word's first bytes stand that are compared in
// full before the linear search takes over.
constexpr int kQuickTries = 16;

// Whether `text` holds a long `word`: its first bytes are looked for with
// Boyer-Moore (whose tables, for these few bytes, are quick to build and
// whose search skips ahead) and the rest compared, at a few places; past
// them (a repetitive text) the linear search decides.
bool ContainsLong(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  const std::string_view start = word.substr(0, kShortWordBytes);
  const std::boyer_moore_searcher searcher(start.begin(), start.end());
  auto at = std::search(text.begin(), text.end(), searcher);
  for (int tries = 0; at != text.end() && tries < kQuickTries; ++tries) {
    const auto offset = static_cast<std::size_t>(at - text.begin());
    if (text.substr(offset).starts_with(word)) return true;
    at = std::search(at + 1, text.end(), searcher);
  }
  if (at == text.end()) return false;
  return ContainsLinear(text.substr(static_cast<std::size_t>(at - text.begin())), word);
}

// Collects the words that are new: that may hold an address, are not held
// by the text as written, were not given before, and fit the byte bound.
class WordCollector : public ExpansionSink {
 public:
  explicit WordCollector(std::string_view text)
      : text_(text), budget_(DerivedBytesBound(text.size())) {}

  void OnCommand(const ExpandedCommand& command, int, std::string_view via) override {
    for (const Field& word : command.words) AddField(word, via);
    // Past the bound no word is taken: globs are not expanded for nothing.
    if (dropped_) return;
    for (std::string& argument : CurlGlobArguments(command)) {
      // Each argument once: the same one again gives the same URLs.
      const auto [at, first] = globbed_.insert(std::move(argument));
      if (!first) continue;
      std::string glob_via(via);
      if (!glob_via.empty()) glob_via += kViaJoint;
      glob_via += kCurlGlobbing;
      for (const std::string& url : CurlGlobUrls(*at)) Add(url, glob_via);
    }
  }
  void OnValue(const Field& value, int, std::string_view via) override { AddField(value, via); }

  DerivedWords Take(bool read_whole) { return {std::move(words_), read_whole && !dropped_}; }

 private:
  void AddField(const Field& field, std::string_view via) {
    for (const std::string& piece : field.pieces) Add(piece, via);
  }

  void Add(const std::string& word, std::string_view via) {
    if (!MayHoldAddress(word) || !seen_.insert(word).second || Held(word)) return;
    if (word.size() > budget_) {
      dropped_ = true;
      return;
    }
    budget_ -= word.size();
    words_.push_back({word, std::string(via)});
  }

  std::string_view text_;
  std::size_t budget_;
  // Whether the text holds the word as written. Long words are searched
  // in linear time (ContainsLong), where a plain search of a long word in a
  // long text could be quadratic.
  bool Held(const std::string& word) const {
    if (word.size() <= kShortWordBytes) return text_.find(word) != std::string_view::npos;
    return ContainsLong(text_, word);
  }

  // Every word looked at, so that one given again (a loop's body read once
  // per word, a function called twice) is not searched for again.
  std::unordered_set<std::string> seen_;
  std::unordered_set<std::string> globbed_;
  bool dropped_ = false;
  std::vector<DerivedWord> words_;
};

}  // namespace

DerivedWords DeriveAllWords(std::string_view text) {
  if (WordsAreAsWritten(text)) return {};
  if (text.size() > kMaxReadTextBytes) return {{}, false};
  return DeriveAllWordsUnskipped(text);
}

DerivedWords DeriveAllWordsUnskipped(std::string_view text) {
  WordCollector collector(text);
  const bool read =
      ExpandScriptInto(text, kMaxScriptDepth, ExpansionBudget(text.size()), collector);
  return collector.Take(read);
}

std::vector<std::string> DeriveWords(std::string_view text) {
  std::vector<std::string> words;
  for (DerivedWord& word : DeriveAllWords(text).words) words.push_back(std::move(word.text));
  return words;
}

}  // namespace ostrel::shell
