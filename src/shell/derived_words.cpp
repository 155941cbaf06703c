// SPDX-License-Identifier: Apache-2.0
#include "shell/derived_words.h"

#include <algorithm>
#include <unordered_set>

#include "shell/expand.h"

namespace ostrel::shell {
namespace {

// Words longer than this are not looked for in the text: the search would
// cost more than reading them again, which finds nothing new.
constexpr std::size_t kMaxSearchedWordBytes = 4096;
// The text that expansion may make while reading, at least this much, so
// that a short command may still be read whole; what it gives is bounded
// by kDerivedBytesFactor all the same.
constexpr std::size_t kExpansionBudgetFloor = 4096;

// Collects the words that are new: not empty, not held by the text as
// written, not given before, within the byte bound.
class WordCollector : public ExpansionSink {
 public:
  explicit WordCollector(std::string_view text)
      : text_(text), budget_(kDerivedBytesFactor * text.size()) {}

  void OnCommand(const ExpandedCommand& command, int) override {
    for (const Field& word : command.words) AddField(word);
  }
  void OnValue(const Field& value, int) override { AddField(value); }

  std::vector<std::string> Take() { return std::move(words_); }

 private:
  void AddField(const Field& field) {
    for (const std::string& piece : field.pieces) Add(piece);
  }

  void Add(const std::string& word) {
    if (word.empty() || word.size() > budget_) return;
    if (word.size() <= kMaxSearchedWordBytes && text_.find(word) != std::string_view::npos) {
      return;
    }
    if (!seen_.insert(word).second) return;
    budget_ -= word.size();
    words_.push_back(word);
  }

  std::string_view text_;
  std::size_t budget_;
  std::unordered_set<std::string> seen_;
  std::vector<std::string> words_;
};

// A text without any of these bytes gives only words that it holds as
// written: nothing is quoted, escaped, expanded or brace-expanded in it.
constexpr std::string_view kWordChangingBytes = "'\"\\$`{";

}  // namespace

std::vector<std::string> DeriveWords(std::string_view text) {
  if (text.find_first_of(kWordChangingBytes) == std::string_view::npos) return {};
  WordCollector collector(text);
  ExpandScriptInto(text, kMaxScriptDepth,
                   std::max(kExpansionBudgetFloor, kDerivedBytesFactor * text.size()), collector);
  return collector.Take();
}

}  // namespace ostrel::shell
