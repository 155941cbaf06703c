// SPDX-License-Identifier: Apache-2.0
#include "shell/derived_words.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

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

// Collects the words that are new: that may hold an address, are not held
// by the text as written, were not given before, and fit the byte bound.
class WordCollector : public ExpansionSink {
 public:
  explicit WordCollector(std::string_view text)
      : text_(text), budget_(kDerivedBytesFactor * text.size()) {}

  void OnCommand(const ExpandedCommand& command, int, std::string_view via) override {
    for (const Field& word : command.words) AddField(word, via);
    const std::vector<std::string> globbed = CurlGlobUrls(command);
    if (globbed.empty()) return;
    std::string glob_via(via);
    if (!glob_via.empty()) glob_via += kViaJoint;
    glob_via += kCurlGlobbing;
    for (const std::string& url : globbed) Add(url, glob_via);
  }
  void OnValue(const Field& value, int, std::string_view via) override { AddField(value, via); }

  DerivedWords Take(bool read_whole) { return {std::move(words_), read_whole && !dropped_}; }

 private:
  void AddField(const Field& field, std::string_view via) {
    for (const std::string& piece : field.pieces) Add(piece, via);
  }

  void Add(const std::string& word, std::string_view via) {
    if (!MayHoldAddress(word) || seen_.count(word) != 0 || Held(word)) return;
    if (word.size() > budget_) {
      dropped_ = true;
      return;
    }
    seen_.insert(word);
    budget_ -= word.size();
    words_.push_back({word, std::string(via)});
  }

  std::string_view text_;
  std::size_t budget_;
  // Whether the text holds the word as written. Long words are searched
  // with Boyer-Moore, whose search for a first match stays linear where a
  // plain search of a long word in a long text could be quadratic.
  bool Held(const std::string& word) const {
    if (word.size() <= kShortWordBytes) return text_.find(word) != std::string_view::npos;
    const std::boyer_moore_searcher searcher(word.begin(), word.end());
    return std::search(text_.begin(), text_.end(), searcher) != text_.end();
  }

  std::unordered_set<std::string> seen_;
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
