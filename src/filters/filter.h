// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_FILTER_H_
#define OSTREL_FILTERS_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Well-known filters (base64 -d, xxd -r, rev, tr, gunzip and the like),
// computed on bytes the way the real programs compute them, so that text a
// command decodes from literals before it runs can be read again. Nothing is
// run and nothing is read but the bytes given.
namespace ostrel::filters {

enum class FilterKind : std::uint8_t {
  kCat,             // cat, cat -: the input as it is
  kBase64Decode,    // base64 -d, openssl base64 -d
  kBase32Decode,    // base32 -d
  kHexPlainDecode,  // xxd -r -p
  kHexDumpDecode,   // xxd -r
  kReverseLines,    // rev
  kTranslate,       // tr
  kCutCharacters,   // cut -c, cut -b
  kHead,            // head -c, head -n
  kTail,            // tail -c, tail -n
  kGunzip,          // gzip -d, gunzip, zcat
  kBunzip2,         // bzip2 -d, bunzip2, bzcat
};

// A filter as its command's words set it up. Its fields are read by
// ApplyFilter only.
struct Filter {
  FilterKind kind = FilterKind::kCat;
  // The options the filter's kind reads, as parsed from the words.
  bool ignore_garbage = false;  // base64 -i, base32 -i
  bool force = false;           // gzip -f: what is no gzip data is copied as it is
  bool delete_set = false;      // tr -d
  bool squeeze = false;         // tr -s
  bool complement = false;      // tr -c, cut --complement
  std::string set1;             // tr: the first set, escapes, ranges and classes
                                // resolved (complemented when the filter runs)
  std::string set2;             // tr: the second set, likewise, [c*] filled
  bool lines = false;           // head -n, tail -n (else bytes)
  bool from_start = false;      // tail -c +N, tail -n +N
  bool all_but_last = false;    // head -c -N, head -n -N
  std::uint64_t count = 0;      // head, tail: N
  // cut: the ranges of positions kept, 1-based and inclusive, as given.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
};

// Whether `name` (a path counts by its last component) is the name of a
// command that RecognizeFilter may take for a filter.
bool IsFilterName(std::string_view name);

// The filter a command is, from the words the shell made of it: words[0]
// the command's name (a path counts by its last component), the rest its
// options and operands. No value for a command that is no filter modelled
// here, for an option not understood, or for an operand that names a file
// to read (a filter of its standard input only is modelled).
std::optional<Filter> RecognizeFilter(const std::vector<std::string>& words);

struct FilterOutput {
  std::string bytes;
  // The bound stopped the output before its end: `bytes` is what came
  // before it.
  bool cut = false;
};

// What the filter writes on its standard output for `input`, at most
// `max_bytes` of it. Input the real program rejects part way gives what the
// program writes before it stops. Never throws.
FilterOutput ApplyFilter(const Filter& filter, std::string_view input, std::size_t max_bytes);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_FILTER_H_
