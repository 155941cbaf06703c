// SPDX-License-Identifier: Apache-2.0
// RecognizeFilter: a command's name picks the reader of its options.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filters/filter.h"
#include "filters/options.h"
#include "filters/tr_sets.h"
#include "text/ascii.h"
#include "text/path_name.h"

namespace ostrel::filters {
namespace {

using Args = std::span<const std::string>;

constexpr std::string_view kStandardInput = "-";

Filter OfKind(FilterKind kind) {
  Filter filter;
  filter.kind = kind;
  return filter;
}

bool StandardInputOnly(std::string_view operand) { return operand == kStandardInput; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!ascii::IsDigit(c)) return false;
  }
  return true;
}

std::optional<Filter> Scanned(Filter filter, Args args, std::span<const OptionRule> rules,
                              const std::function<bool(Filter&, int, std::string_view)>& option) {
  const bool ok = ScanOptions(
      args, rules, [&](int id, std::string_view value) { return option(filter, id, value); },
      StandardInputOnly);
  if (!ok) return std::nullopt;
  return filter;
}

std::optional<Filter> Cat(Args args) {
  return Scanned(OfKind(FilterKind::kCat), args, {},
                 [](Filter&, int, std::string_view) { return false; });
}

// base64 and base32 decode only with -d; -w sets the width of encoded
// lines, which decoding leaves alone.
enum BaseOption : int { kDecode, kIgnoreGarbage, kWrap };
constexpr std::array<OptionRule, 4> kBaseOptions = {{
    {'d', "decode", false, kDecode},
    {'D', "", false, kDecode},  // the decode option of BSD's base64
    {'i', "ignore-garbage", false, kIgnoreGarbage},
    {'w', "wrap", true, kWrap},
}};

std::optional<Filter> BaseDecode(FilterKind kind, Args args) {
  bool decode = false;
  std::optional<Filter> filter = Scanned(OfKind(kind), args, kBaseOptions,
                                         [&decode](Filter& f, int id, std::string_view value) {
                                           if (id == kDecode) decode = true;
                                           if (id == kIgnoreGarbage) f.ignore_garbage = true;
                                           return id != kWrap || AllDigits(value);
                                         });
  if (!decode) return std::nullopt;
  return filter;
}

std::optional<Filter> Base64(Args args) { return BaseDecode(FilterKind::kBase64Decode, args); }
std::optional<Filter> Base32(Args args) { return BaseDecode(FilterKind::kBase32Decode, args); }

// openssl base64 -d [-A], openssl enc -base64|-a -d [-A]: openssl's own
// single-dash options, in any order. openssl skips blanks and line breaks
// anywhere in its input: read as base64 -di, which skips any byte outside
// the alphabet (where openssl would stop, more is read, never less).
std::optional<Filter> Openssl(Args args) {
  if (args.empty() || (args[0] != "base64" && args[0] != "enc")) return std::nullopt;
  bool decode = false;
  bool base64 = args[0] == "base64";
  for (const std::string& word : args.subspan(1)) {
    if (word == "-d") {
      decode = true;
    } else if (word == "-base64" || word == "-a") {
      base64 = true;
    } else if (word != "-A") {
      return std::nullopt;
    }
  }
  if (!decode || !base64) return std::nullopt;
  Filter filter = OfKind(FilterKind::kBase64Decode);
  filter.ignore_garbage = true;
  return filter;
}

std::optional<Filter> Rev(Args args) {
  if (!args.empty()) return std::nullopt;
  return OfKind(FilterKind::kReverseLines);
}

// xxd -r [-p], its own single-dash options in any order, and "-" or no
// file.
std::optional<Filter> Xxd(Args args) {
  constexpr std::array<std::string_view, 2> kRevert = {"-r", "-revert"};
  constexpr std::array<std::string_view, 4> kPlain = {"-p", "-ps", "-plain", "-postscript"};
  bool revert = false;
  bool plain = false;
  for (const std::string& word : args) {
    if (std::find(kRevert.begin(), kRevert.end(), word) != kRevert.end()) {
      revert = true;
    } else if (std::find(kPlain.begin(), kPlain.end(), word) != kPlain.end()) {
      plain = true;
    } else if (word != kStandardInput) {
      return std::nullopt;
    }
  }
  if (!revert) return std::nullopt;
  return OfKind(plain ? FilterKind::kHexPlainDecode : FilterKind::kHexDumpDecode);
}

enum TrOption : int { kComplement, kDelete, kSqueeze };
constexpr std::array<OptionRule, 4> kTrOptions = {{
    {'c', "complement", false, kComplement},
    {'C', "", false, kComplement},  // the same as -c where a byte is a character
    {'d', "delete", false, kDelete},
    {'s', "squeeze-repeats", false, kSqueeze},
}};

std::optional<Filter> Tr(Args args) {
  TrOperands operands;
  std::vector<std::string_view> sets;
  const bool ok = ScanOptions(
      args, kTrOptions,
      [&operands](int id, std::string_view) {
        if (id == kComplement) operands.complement = true;
        if (id == kDelete) operands.delete_set = true;
        if (id == kSqueeze) operands.squeeze = true;
        return true;
      },
      [&sets](std::string_view operand) {
        sets.push_back(operand);
        return sets.size() <= 2;
      });
  if (!ok || sets.empty()) return std::nullopt;
  operands.set1 = sets[0];
  if (sets.size() == 2) operands.set2 = sets[1];
  const std::optional<TrSets> expanded = ExpandTrSets(operands);
  if (!expanded) return std::nullopt;
  Filter filter = OfKind(FilterKind::kTranslate);
  filter.complement = operands.complement;
  filter.delete_set = operands.delete_set;
  filter.squeeze = operands.squeeze;
  filter.set1 = expanded->set1;
  filter.set2 = expanded->set2;
  return filter;
}

// A decimal count, as the commands read one without a unit.
std::optional<std::uint64_t> Count(std::string_view text) {
  if (!AllDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
  }
  return value;
}

// cut's list: ranges N, N-M, N-, -M, apart by commas or blanks.
std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> CutList(std::string_view list) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(", \t", start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(start, end - start);
    const std::size_t dash = item.find('-');
    std::optional<std::uint64_t> low;
    std::optional<std::uint64_t> high;
    if (dash == std::string_view::npos) {
      low = high = Count(item);
    } else {
      const std::string_view left = item.substr(0, dash);
      const std::string_view right = item.substr(dash + 1);
      if (left.empty() && right.empty()) return std::nullopt;
      low = left.empty() ? std::optional<std::uint64_t>(1) : Count(left);
      high = right.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : Count(right);
    }
    if (!low || !high || *low == 0 || *high < *low) return std::nullopt;
    ranges.emplace_back(*low, *high);
    start = end + 1;
  }
  return ranges;
}

enum CutOption : int { kBytes, kCharacters, kCutComplement, kNoSplit };
constexpr std::array<OptionRule, 4> kCutOptions = {{
    {'b', "bytes", true, kBytes},
    {'c', "characters", true, kCharacters},
    {0, "complement", false, kCutComplement},
    {'n', "", false, kNoSplit},  // ignored
}};

std::optional<Filter> Cut(Args args) {
  int lists = 0;
  std::optional<Filter> filter = Scanned(OfKind(FilterKind::kCutCharacters), args, kCutOptions,
                                         [&lists](Filter& f, int id, std::string_view value) {
                                           if (id == kCutComplement) f.complement = true;
                                           if (id != kBytes && id != kCharacters) return true;
                                           auto ranges = CutList(value);
                                           if (!ranges) return false;
                                           f.ranges = std::move(*ranges);
                                           return ++lists == 1;
                                         });
  if (lists != 1) return std::nullopt;
  return filter;
}

// head and tail: -c N, -n N, with a sign before N where the command takes
// one (head -N: all but the last N; tail +N: from the Nth on), and the old
// form -N for -n N as the first word.
enum SliceOption : int { kSliceBytes, kSliceLines, kQuiet };
constexpr std::array<OptionRule, 4> kSliceOptions = {{
    {'c', "bytes", true, kSliceBytes},
    {'n', "lines", true, kSliceLines},
    {'q', "quiet", false, kQuiet},
    {0, "silent", false, kQuiet},
}};

bool SetCount(Filter& filter, bool lines, std::string_view value) {
  const bool head = filter.kind == FilterKind::kHead;
  filter.lines = lines;
  filter.all_but_last = head && value.starts_with('-');
  filter.from_start = !head && value.starts_with('+');
  if (value.starts_with('-') || value.starts_with('+')) {
    if (head && value.starts_with('+')) return false;
    value.remove_prefix(1);
  }
  const std::optional<std::uint64_t> count = Count(value);
  if (!count) return false;
  filter.count = *count;
  return true;
}

std::optional<Filter> Slice(FilterKind kind, Args args) {
  Filter start = OfKind(kind);
  start.lines = true;
  start.count = 10;
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-' && AllDigits(args[0].substr(1))) {
    if (!SetCount(start, true, std::string_view(args[0]).substr(1))) return std::nullopt;
    args = args.subspan(1);
  }
  return Scanned(start, args, kSliceOptions, [](Filter& f, int id, std::string_view value) {
    return id == kQuiet || SetCount(f, id == kSliceLines, value);
  });
}

std::optional<Filter> Head(Args args) { return Slice(FilterKind::kHead, args); }
std::optional<Filter> Tail(Args args) { return Slice(FilterKind::kTail, args); }

// gzip -d and its names gunzip and zcat; bzip2 -d and bunzip2, bzcat. The
// options that change nothing on a pipe are taken; -c is what a pipe does
// anyway.
enum DecompressOption : int { kDecompress, kStdout, kForce, kHarmless };
constexpr std::array<OptionRule, 10> kGzipOptions = {{
    {'d', "decompress", false, kDecompress},
    {0, "uncompress", false, kDecompress},
    {'c', "stdout", false, kStdout},
    {0, "to-stdout", false, kStdout},
    {'f', "force", false, kForce},
    {'q', "quiet", false, kHarmless},
    {'k', "keep", false, kHarmless},
    {'v', "verbose", false, kHarmless},
    {'n', "no-name", false, kHarmless},
    {'N', "name", false, kHarmless},
}};
constexpr std::array<OptionRule, 6> kBzip2Options = {{
    {'d', "decompress", false, kDecompress},
    {'c', "stdout", false, kStdout},
    {'q', "quiet", false, kHarmless},
    {'k', "keep", false, kHarmless},
    {'v', "verbose", false, kHarmless},
    {'s', "small", false, kHarmless},
}};

std::optional<Filter> Decompressor(FilterKind kind, std::span<const OptionRule> rules,
                                   bool decompressing, Args args) {
  std::optional<Filter> filter =
      Scanned(OfKind(kind), args, rules, [&decompressing](Filter& f, int id, std::string_view) {
        if (id == kDecompress) decompressing = true;
        if (id == kForce) f.force = true;
        return true;
      });
  if (!decompressing) return std::nullopt;
  return filter;
}

std::optional<Filter> Gzip(Args args) {
  return Decompressor(FilterKind::kGunzip, kGzipOptions, false, args);
}
std::optional<Filter> Gunzip(Args args) {
  return Decompressor(FilterKind::kGunzip, kGzipOptions, true, args);
}
std::optional<Filter> Bzip2(Args args) {
  return Decompressor(FilterKind::kBunzip2, kBzip2Options, false, args);
}
std::optional<Filter> Bunzip2(Args args) {
  return Decompressor(FilterKind::kBunzip2, kBzip2Options, true, args);
}

using Recognizer = std::optional<Filter> (*)(Args);
constexpr std::array<std::pair<std::string_view, Recognizer>, 16> kCommands = {{
    {"cat", Cat},
    {"base64", Base64},
    {"base32", Base32},
    {"openssl", Openssl},
    {"xxd", Xxd},
    {"rev", Rev},
    {"tr", Tr},
    {"cut", Cut},
    {"head", Head},
    {"tail", Tail},
    {"gzip", Gzip},
    {"gunzip", Gunzip},
    {"zcat", Gunzip},
    {"bzip2", Bzip2},
    {"bunzip2", Bunzip2},
    {"bzcat", Bunzip2},
}};

}  // namespace

bool IsFilterName(std::string_view name) {
  const std::string_view command = path_name::LastComponent(name);
  for (const auto& entry : kCommands) {
    if (entry.first == command) return true;
  }
  return false;
}

std::optional<Filter> RecognizeFilter(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  const std::string_view name = path_name::LastComponent(words[0]);
  for (const auto& [command, recognizer] : kCommands) {
    if (name == command) return recognizer(Args(words).subspan(1));
  }
  return std::nullopt;
}

}  // namespace ostrel::filters
