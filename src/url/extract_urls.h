// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_EXTRACT_URLS_H_
#define OSTREL_URL_EXTRACT_URLS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

// Every web address that the strings reach, normalized, without private
// addresses, each once, at most `limit` of them, in the order found (alternate
// forms with encoded dots last). After the addresses written in the strings
// come those of the words a shell makes of them (quotes removed, values the
// command sets itself substituted, scripts inside scripts read), which the
// strings do not hold as written; they never reorder the written ones.
std::vector<std::string> ExtractUrls(const std::vector<std::string>& strings, std::size_t limit);

// The addresses written in the strings alone, without the shell's words:
// the first part of what ExtractUrls gives.
std::vector<std::string> ExtractWrittenUrls(const std::vector<std::string>& strings,
                                            std::size_t limit);

// One address that ExtractUrls gives, and where it came from.
struct ExtractedUrl {
  std::string url;
  // Whether it came only from a word that a shell makes of a string, not
  // from the string as written; `word` is then that word.
  bool derived = false;
  std::string word;
  // The filters that decoded the text the word came from, in pipeline
  // order ("base64 -d | gunzip"); empty when none did.
  std::string via;
};

// ExtractUrls, with where each address came from; the same addresses in the
// same order.
std::vector<ExtractedUrl> ExtractUrlsTraced(const std::vector<std::string>& strings,
                                            std::size_t limit);

// What the hook reads of a call: the addresses with where each came from,
// and whether the shell's words of every string were read whole. They are
// not when a string holds more than the reading's bounds (scripts nested
// deeper than it reads, words more than some times the text's size); the
// hook then refuses the call, as it does one with more addresses than it
// checks, so that padding cannot hide an address.
struct UrlExtraction {
  std::vector<ExtractedUrl> urls;
  bool read_whole = true;
};
UrlExtraction ExtractToolCallUrls(const std::vector<std::string>& strings, std::size_t limit);

// The addresses alone, in their order.
std::vector<std::string> UrlsOf(std::vector<ExtractedUrl> found);

}  // namespace ostrel

#endif  // OSTREL_URL_EXTRACT_URLS_H_
