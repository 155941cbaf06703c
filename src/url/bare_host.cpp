// SPDX-License-Identifier: Apache-2.0
#include "url/bare_host.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/ascii.h"
#include "url/byte_classes.h"
#include "url/domain_tables.h"

namespace ostrel {
namespace {

constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kIpv4Labels = 4;
constexpr std::size_t kMaxOctetDigits = 3;
constexpr unsigned kOctetLimit = 256;
constexpr std::size_t kMinTldBytes = 2;
constexpr std::size_t kMaxTldBytes = 24;
constexpr std::string_view kHttpPrefix = "http://";
constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kNetmaskBits32 = "32";
constexpr std::string_view kHostingTld = "app";
static_assert(std::all_of(kHostingSuffixes.begin(), kHostingSuffixes.end(), [](std::string_view s) {
  return s.size() > kHostingTld.size() + 1 && s.ends_with(kHostingTld) &&
         s[s.size() - kHostingTld.size() - 1] == '.';
}));
static_assert(std::all_of(kShortenerHosts.begin(), kShortenerHosts.end(), [](std::string_view s) {
  return std::count(s.begin(), s.end(), '.') == 1;
}));
constexpr std::size_t kMaxShortenerBytes = [] {
  std::size_t longest = 0;
  for (const std::string_view host : kShortenerHosts) longest = std::max(longest, host.size());
  return longest;
}();

using ascii::IsDigit;
using ascii::IsLetter;
using ascii::Lower;

bool IsWordByte(char c) { return ascii::IsLetterOrDigit(c) || c == '_'; }

bool IsTrailingPunctuation(char c) { return InClass(c, kTrailingByte); }
bool IsHostEnd(char c) { return c == '/' || c == '#' || c == '?'; }

// The position of the first "/", "#" or "?", or the text's size.
std::size_t FindHostEnd(std::string_view text) {
  return static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsHostEnd) - text.begin());
}

// Up to three decimal digits with a value below 256; leading zeros allowed.
bool IsOctet(std::string_view label) {
  if (label.size() > kMaxOctetDigits) return false;
  unsigned value = 0;
  for (const char c : label) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value < kOctetLimit;
}

// Byte order, as std::string_view compares, in an inline loop: the keys are a
// few bytes long, too short for a library comparison to pay off.
bool ByteLess(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

template <std::size_t N>
bool InSortedTable(const std::array<std::string_view, N>& table, std::string_view key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key, ByteLess);
  return it != table.end() && *it == key;
}

bool EndsWithLowered(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - lower_suffix.size());
  return std::equal(tail.begin(), tail.end(), lower_suffix.begin(),
                    [](char a, char b) { return Lower(a) == b; });
}

// Lower-cases `text` into `buffer` when it fits; an empty view when it does not.
template <std::size_t N>
std::string_view LowerInto(std::string_view text, std::array<char, N>& buffer) {
  if (text.size() > N) return {};
  std::transform(text.begin(), text.end(), buffer.begin(), Lower);
  return {buffer.data(), text.size()};
}

// Where the fixed part of a token glued behind an expansion starts: after its
// first ".", provided no "/", "#" or "?" comes before that dot; npos else.
std::size_t GluedSuffixStart(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::string_view::npos;
  if (FindHostEnd(text) < dot) return std::string_view::npos;
  return dot + 1;
}

// Strips what a shell would substitute in front of the token; npos when the
// token cannot be a host at all.
std::size_t NameStart(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view tok = text.substr(start, end - start);
  const char before = start >= 1 ? text[start - 1] : '\0';
  const bool after_parameter =
      before == '$' && (start == 1 || text[start - 2] != '$') && IsWordByte(tok.front());
  if (after_parameter) {
    std::size_t skip = 1;
    if (!IsDigit(tok.front())) {
      while (skip < tok.size() && IsWordByte(tok[skip])) ++skip;
    }
    if (skip == tok.size()) return std::string_view::npos;
    if (IsWordByte(tok[skip])) return start + skip;
    const std::size_t glued = GluedSuffixStart(tok.substr(skip));
    return glued == std::string_view::npos ? glued : start + skip + glued;
  }
  const bool after_expansion = before == '}' || before == ')' || before == '`';
  if (after_expansion && !IsWordByte(tok.front())) {
    const std::size_t glued = GluedSuffixStart(tok);
    return glued == std::string_view::npos ? glued : start + glued;
  }
  return start;
}

// A name whose host is a URL shortener, lies under a hosting platform, or has
// a common top-level label (one that is also a file extension only with a
// path). Every shortener host has two labels and every hosting suffix ends in
// the label "app", which spares most names those two tables.
bool IsWebName(std::string_view host, std::size_t labels, bool has_path) {
  const std::string_view tld = host.substr(host.rfind('.') + 1);
  std::array<char, kMaxTldBytes> tld_buffer;  // only the bytes written are read
  const std::string_view lower_tld = LowerInto(tld, tld_buffer);
  if (labels == 2) {
    std::array<char, kMaxShortenerBytes> host_buffer;  // only the bytes written are read
    const std::string_view lower_host = LowerInto(host, host_buffer);
    if (!lower_host.empty() && InSortedTable(kShortenerHosts, lower_host)) return true;
  }
  if (lower_tld == kHostingTld &&
      std::any_of(kHostingSuffixes.begin(), kHostingSuffixes.end(),
                  [&](std::string_view suffix) { return EndsWithLowered(host, suffix); })) {
    return true;
  }
  if (tld.size() < kMinTldBytes || tld.size() > kMaxTldBytes) return false;
  if (!std::all_of(tld.begin(), tld.end(), IsLetter)) return false;
  if (!InSortedTable(kCommonTlds, lower_tld)) return false;
  return has_path || !InSortedTable(kFileExtensionTlds, lower_tld);
}

}  // namespace

BareHostInfo InspectBareHost(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostBytes) return {};
  std::size_t labels = 0;
  bool all_octets = true;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      const char c = host[i];
      if (!IsLetter(c) && !IsDigit(c) && c != '-') return {};
      continue;
    }
    const std::string_view label = host.substr(label_start, i - label_start);
    if (label.empty() || label.size() > kMaxLabelBytes) return {};
    if (label.front() == '-' || label.back() == '-') return {};
    if (all_octets) all_octets = IsOctet(label);
    ++labels;
    label_start = i + 1;
  }
  return {.valid = true, .is_ipv4 = all_octets && labels == kIpv4Labels, .labels = labels};
}

std::string BareHostCandidate(std::string_view text, std::size_t start, std::size_t end) {
  if (start >= end || end > text.size()) return {};
  // Every accepted name has a dot, in its host or after an expansion.
  if (std::memchr(text.data() + start, '.', end - start) == nullptr) return {};
  const std::size_t name_start = NameStart(text, start, end);
  if (name_start == std::string_view::npos) return {};
  std::string_view name = text.substr(name_start, end - name_start);
  if (name.find(kSchemeSeparator) != std::string_view::npos) return {};
  while (!name.empty() && IsTrailingPunctuation(name.back())) name.remove_suffix(1);
  if (name.empty()) return {};

  const std::size_t host_end = FindHostEnd(name);
  const std::string_view host = name.substr(0, host_end);
  const bool has_path = host_end < name.size() && name[host_end] == '/';
  if (std::any_of(host.begin(), host.end(), [](char c) { return c == ':' || c == '@'; })) {
    return {};
  }
  const BareHostInfo info = InspectBareHost(host);
  if (!info.valid || info.labels < 2) return {};

  if (info.is_ipv4) {
    if (!has_path) return {};
    const std::string_view rest = name.substr(host_end + 1);
    if (rest == kNetmaskBits32 || InspectBareHost(rest).is_ipv4) return {};
  } else if (!IsWebName(host, info.labels, has_path)) {
    return {};
  }
  std::string url;
  url.reserve(kHttpPrefix.size() + name.size());
  url.append(kHttpPrefix).append(name);
  return url;
}

}  // namespace ostrel
