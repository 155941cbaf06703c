// SPDX-License-Identifier: Apache-2.0
// The reading of curl 7.88's command line (tool_getparam.c) that decides
// which of its arguments are URLs, and whether globbing is on for them.
#include "filters/curl_url_words.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "filters/curl_options.h"
#include "text/path_name.h"

namespace ostrel::filters {

namespace {

constexpr std::string_view kUrlOption = "url";
constexpr std::string_view kGlobOffOption = "globoff";
constexpr std::string_view kNextOption = "next";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kLongPrefix = "--";
constexpr std::string_view kCurlName = "curl";

bool IsCurl(std::string_view name) { return path_name::LastComponent(name) == kCurlName; }

// One operation of the command line: the part up to a --next, which has
// options of its own.
struct Operation {
  bool globoff = false;
  bool has_url = false;
};

}  // namespace

CurlUrlWords FindCurlUrlWords(const std::vector<std::string>& words) {
  CurlUrlWords result;
  if (words.empty() || !IsCurl(words[0])) return result;
  Operation operation;
  // Whether an operation with a URL globs it; curl globs or not by operation.
  bool globbed_url = false;
  bool any_url = false;
  const auto end_operation = [&] {
    if (operation.has_url) {
      any_url = true;
      globbed_url = globbed_url || !operation.globoff;
    }
  };
  const auto add_url = [&](std::size_t index) {
    result.indices.push_back(index);
    operation.has_url = true;
  };
  // What an option does: turns globbing off or on, starts the next
  // operation (which curl does only once this one has a URL), names a URL.
  const auto apply = [&](const CurlOption& option, bool negated, std::size_t value_index) {
    if (option.name == kGlobOffOption) {
      operation.globoff = !negated;
    } else if (option.name == kNextOption && operation.has_url) {
      end_operation();
      operation = Operation{};
    } else if (option.name == kUrlOption && value_index < words.size()) {
      add_url(value_index);
    }
  };
  bool options_end = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (options_end || !word.starts_with('-')) {
      add_url(i);
    } else if (word == kEndOfOptions) {
      options_end = true;
    } else if (word.starts_with(kLongPrefix)) {
      // A name curl rejects ends the command with an error; read as taking
      // no value, so that the words after it are still looked at.
      bool negated = false;
      const CurlOption* option = FindLongCurlOption(word.substr(kLongPrefix.size()), negated);
      if (option == nullptr) continue;
      if (option->takes_value && !negated) {
        apply(*option, negated, i + 1);
        ++i;
      } else {
        apply(*option, negated, words.size());
      }
    } else {
      // A cluster of short options: a letter that takes a value takes the
      // rest of the word, or the next word when it is the last letter.
      for (std::size_t k = 1; k < word.size(); ++k) {
        const CurlOption* option = FindShortCurlOption(word[k]);
        if (option == nullptr) continue;
        if (!option->takes_value) {
          apply(*option, false, words.size());
          continue;
        }
        if (k + 1 == word.size()) {
          apply(*option, false, i + 1);
          ++i;
        }
        break;
      }
    }
  }
  end_operation();
  result.globbing = any_url ? globbed_url : !operation.globoff;
  return result;
}

}  // namespace ostrel::filters
