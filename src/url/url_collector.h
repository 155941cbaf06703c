// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_URL_COLLECTOR_H_
#define OSTREL_URL_URL_COLLECTOR_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

// Gathers the URLs found in one tool call: each once, no private ones, at most
// `limit`, alternate forms last. It remembers what each written URL text gave,
// because URLs nested in one another give the same texts again and again.
class UrlCollector {
 public:
  explicit UrlCollector(std::size_t limit) : limit_(limit) {}

  bool Full() const { return urls_.size() >= limit_; }

  // Adds a normalized URL unless it is empty, private, already there or
  // beyond the limit.
  void Add(std::string url);

  // The text normalized, or "" when it does not normalize or names a private
  // host.
  std::string NormalizedPublicUrl(std::string_view url_text);

  // Adds the normalized form of a written URL and keeps its alternate forms
  // for the end; a text met before is passed over.
  void AddWrittenUrl(std::string_view url_text);

  // Whether `prefix` followed by `rest` is the last long text given to
  // AddWrittenUrl, which would pass it over; asked before the text is built.
  bool IsLastLongText(std::string_view prefix, std::string_view rest) const;

  // How many URLs it holds so far, alternate forms aside.
  std::size_t Size() const { return urls_.size(); }
  // The URL at `index` (below Size()).
  const std::string& At(std::size_t index) const { return urls_[index]; }

  // The alternate forms kept for the end, in order. Leaves none kept.
  std::vector<std::string> TakeAlternateForms();

  // The URLs, the alternate forms after the others. Leaves the collector empty.
  std::vector<std::string> TakeUrls();

 private:
  // Lets the tables below be searched with a std::string_view.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  // Counts `bytes` against the budget of remembered text; false when it
  // would exceed it.
  bool Remember(std::size_t bytes);

  std::size_t limit_;
  std::vector<std::string> urls_;
  std::vector<std::string> alternate_forms_;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> normalized_texts_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> added_texts_;
  std::string last_long_text_;
  std::size_t remembered_bytes_ = 0;
};

}  // namespace ostrel

#endif  // OSTREL_URL_URL_COLLECTOR_H_
