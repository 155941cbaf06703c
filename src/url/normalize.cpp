// SPDX-License-Identifier: Apache-2.0
#include "url/normalize.h"

#include <ada.h>

#include <cstddef>
#include <utility>

#include "text/ascii.h"

namespace ostrel {
namespace {

constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kHttp = "http:";
constexpr std::string_view kHttps = "https:";
constexpr std::string_view kEncodedDotPrefix = "%2";
constexpr std::string_view kDoubleEncodedDotPrefix = "%252";
constexpr std::size_t kMaxPort = 65535;
// More significant digits than this always exceed kMaxPort.
constexpr std::size_t kMaxPortDigits = 5;

bool IsDotLetter(char c) { return c == 'e' || c == 'E'; }

// True when `prefix` followed by "e" or "E" starts at `pos` of `text`.
bool DotEscapeAt(std::string_view text, std::size_t pos, std::string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix && pos + prefix.size() < text.size() &&
         IsDotLetter(text[pos + prefix.size()]);
}

bool ContainsDotEscape(std::string_view text, std::string_view prefix) {
  for (std::size_t pos = text.find(prefix); pos != std::string_view::npos;
       pos = text.find(prefix, pos + 1)) {
    if (DotEscapeAt(text, pos, prefix)) return true;
  }
  return false;
}

// Copies `text`, writing `to` followed by the letter at every place where
// `from` followed by "e" or "E" stands.
std::string ReplaceDotEscapes(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (DotEscapeAt(text, pos, from)) {
      out.append(to);
      out.push_back(text[pos + from.size()]);
      pos += from.size() + 1;
    } else {
      out.push_back(text[pos]);
      ++pos;
    }
  }
  return out;
}

// Drops trailing slashes; a path of slashes only becomes empty.
std::string_view TrimPath(std::string_view path) {
  while (path.size() >= 2 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return {};
  return path;
}

std::string_view TrimTrailingDots(std::string_view host) {
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return host;
}

// True when the decimal digits in `digits` stand for a number above kMaxPort.
bool ExceedsMaxPort(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return false;
  digits.remove_prefix(first);
  if (digits.size() > kMaxPortDigits) return true;
  std::size_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value > kMaxPort;
}

// The text with a too large port cut out of its authority, or "" when the
// text has no such port.
std::string WithoutTooLargePort(std::string_view text) {
  const std::size_t scheme_colon = text.find(':');
  if (scheme_colon == std::string_view::npos) return {};
  std::size_t start = scheme_colon + 1;
  while (start < text.size() && (text[start] == '/' || text[start] == '\\')) ++start;
  std::size_t end = text.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = text.size();
  const std::string_view authority = text.substr(start, end - start);
  if (authority.empty()) return {};
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == authority.size()) return {};
  const std::size_t bracket = authority.find(']');
  if (bracket != std::string_view::npos && colon < bracket) return {};
  const std::string_view digits = authority.substr(colon + 1);
  for (char c : digits) {
    if (!ascii::IsDigit(c)) return {};
  }
  if (!ExceedsMaxPort(digits)) return {};
  std::string out;
  out.reserve(text.size() - digits.size() - 1);
  out.append(text.substr(0, start + colon));
  out.append(text.substr(end));
  return out;
}

// Parses `text`; when the only fault is a port above 65535, parses once more
// with that port cut out, so that the host is still checked.
ada::result<ada::url_aggregator> ParseOrRetry(std::string_view text) {
  auto parsed = ada::parse<ada::url_aggregator>(text, nullptr);
  if (parsed) return parsed;
  const std::string retry = WithoutTooLargePort(text);
  if (retry.empty()) return parsed;
  return ada::parse<ada::url_aggregator>(retry, nullptr);
}

}  // namespace

std::string NormalizeUrl(std::string_view url) {
  const auto parsed = ParseOrRetry(url);
  if (!parsed) return {};
  const std::string_view protocol = parsed->get_protocol();
  if (protocol != kHttp && protocol != kHttps) return {};
  const std::string_view hostname = parsed->get_hostname();
  if (hostname.empty()) return {};
  const std::string_view path = TrimPath(parsed->get_pathname());
  std::string out;
  out.reserve(protocol.size() + 2 + hostname.size() + path.size());
  out.append(protocol);
  out.append("//");
  out.append(hostname);
  out.append(path);
  return out;
}

std::vector<std::string> NormalizeUrlCandidates(std::string_view url) {
  std::string normalized = NormalizeUrl(url);
  if (normalized.empty()) return {};
  std::vector<std::string> candidates;
  candidates.push_back(std::move(normalized));
  const std::string& n = candidates.front();
  if (!ContainsDotEscape(url, kEncodedDotPrefix)) return candidates;
  if (ContainsDotEscape(url, kDoubleEncodedDotPrefix)) return candidates;

  // Escape the "%" of every encoded dot so that the parser keeps it as
  // written instead of resolving it as a dot segment.
  const std::string escaped = ReplaceDotEscapes(url, kEncodedDotPrefix, kDoubleEncodedDotPrefix);
  const auto parsed = ParseOrRetry(escaped);
  if (!parsed) return candidates;
  if (TrimTrailingDots(parsed->get_hostname()) != HostOfNormalizedUrl(n)) return candidates;

  const std::string path =
      ReplaceDotEscapes(parsed->get_pathname(), kDoubleEncodedDotPrefix, kEncodedDotPrefix);
  const std::size_t host_start = n.find(kSchemeSeparator) + kSchemeSeparator.size();
  const std::string_view origin = std::string_view(n).substr(0, n.find('/', host_start));
  std::string second;
  const std::string_view trimmed = TrimPath(path);
  second.reserve(origin.size() + trimmed.size());
  second.append(origin);
  second.append(trimmed);
  if (second != n) candidates.push_back(std::move(second));
  return candidates;
}

std::string_view HostOfNormalizedUrl(std::string_view url) {
  const std::size_t separator = url.find(kSchemeSeparator);
  if (separator == std::string_view::npos) return {};
  std::string_view host = url.substr(separator + kSchemeSeparator.size());
  host = host.substr(0, host.find('/'));
  return TrimTrailingDots(host);
}

}  // namespace ostrel
