// SPDX-License-Identifier: Apache-2.0
// RecognizeFilter: a command's name picks the reader of its options.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filters/filter.h"
#include "filters/options.h"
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

std::optional<Filter> Scanned(Filter filter, Args args, std::span<const OptionSpec> specs,
                              const std::function<bool(Filter&, int, std::string_view)>& option) {
  const bool ok = ScanOptions(
      args, specs, [&](int id, std::string_view value) { return option(filter, id, value); },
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
constexpr std::array<OptionSpec, 4> kBaseOptions = {{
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
// single-dash options, in any order.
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
  return OfKind(FilterKind::kBase64Decode);
}

std::optional<Filter> Rev(Args args) {
  if (!args.empty()) return std::nullopt;
  return OfKind(FilterKind::kReverseLines);
}

using Recognizer = std::optional<Filter> (*)(Args);
constexpr std::array<std::pair<std::string_view, Recognizer>, 5> kCommands = {{
    {"cat", Cat},
    {"base64", Base64},
    {"base32", Base32},
    {"openssl", Openssl},
    {"rev", Rev},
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
