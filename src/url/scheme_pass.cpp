// SPDX-License-Identifier: Apache-2.0
#include "url/scheme_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "text/ascii.h"
#include "url/byte_classes.h"
#include "url/url_text_scanner.h"

namespace ostrel {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;
constexpr std::string_view kHttp = "http";
// The most bytes of a written URL, from its host on, that are normalized. A
// request carries at most 2048 bytes of a URL anyway, and the bound keeps
// URLs nested in one long path from each normalizing the rest of the string.
constexpr std::size_t kMaxUrlTextBytes = 2048;

struct Scheme {
  std::string_view written;  // lower case, with its colon
  std::string_view prefix;   // canonical, with two slashes
};
constexpr std::array<Scheme, 2> kSchemes = {{{"https:", "https://"}, {"http:", "http://"}}};

// How the text behind a scheme is read: as written, or with line breaks
// passed over and left out, for a URL wrapped over several lines.
enum Reading : std::size_t { kAsWritten = 0, kJoiningLines = 1, kReadingCount = 2 };

// A URL that opens the string may be wrapped, and so may a quoted one, which
// is also read as written; any other is read as written only.
constexpr std::array<Reading, 1> kOpeningReadings = {kJoiningLines};
constexpr std::array<Reading, 2> kQuotedReadings = {kJoiningLines, kAsWritten};
constexpr std::array<Reading, 1> kPlainReadings = {kAsWritten};

bool IsQuote(char c) { return c == '"' || c == '\'' || c == '`'; }
bool IsQueryOrFragmentStart(char c) { return UrlTextScanner::IsQueryOrFragmentStart(c); }

// Finds the URLs written with a scheme in one string, reading each in every
// way that may apply, and records the stretches they cover.
class SchemePass {
 public:
  SchemePass(std::string_view text, UrlCollector& collector)
      : text_(text), size_(text.size()), lowered_(text), collector_(collector), scanner_(text) {
    for (char& c : lowered_) c = ascii::Lower(c);
    while (first_visible_ < size_ && static_cast<unsigned char>(text_[first_visible_]) <= ' ') {
      ++first_visible_;
    }
  }

  std::vector<UrlSpan> FindUrls() {
    std::size_t pos = 0;
    while (!collector_.Full()) {
      const std::size_t match = FindHttp(pos);
      if (match == kNotFound) break;
      ReadMatch(match);
      pos = match + kHttp.size();
    }
    MarkExpansions();
    return std::move(spans_);
  }

 private:
  // One way of reading the URL text behind a scheme.
  struct Attempt {
    std::size_t match;  // where "http" starts
    const Scheme* scheme;
    std::size_t text_start;  // the authority start, or the host start behind a user part
    // When read through a user part, an "@" behind the host abandons it.
    ReadMode mode;
  };

  // Where the scan of an attempt's host stopped.
  struct HostScan {
    std::size_t floor;     // never trimmed below: the text start, or behind a host's "]"
    std::size_t host_end;  // behind the host and its port
    std::size_t port_end;  // where a byte other than a digit followed the host's ":", or kNotFound
    std::size_t scan_end;  // where the host bytes stopped, line breaks passed when joining
  };

  // What follows the host: a path, query or fragment, or where the URL ends.
  struct AfterHost {
    bool has_rest;
    std::size_t end;  // the end of the URL text without its rest
  };

  // Where the path behind the host ends, and where the scan stopped.
  struct PathScan {
    std::size_t path_end;
    std::size_t stop;
  };

  // Where a URL with a path ends, and how far it reaches in the string.
  struct PathUrlEnd {
    std::size_t end;
    std::size_t reach;
  };

  std::size_t FindHttp(std::size_t pos) const {
    while (pos + kHttp.size() <= size_) {
      const void* found = std::memchr(lowered_.data() + pos, 'h', size_ - kHttp.size() + 1 - pos);
      if (found == nullptr) return kNotFound;
      const std::size_t at =
          static_cast<std::size_t>(static_cast<const char*>(found) - lowered_.data());
      if (std::memcmp(lowered_.data() + at, kHttp.data(), kHttp.size()) == 0) return at;
      pos = at + 1;
    }
    return kNotFound;
  }

  // The scheme written at `match` with at least one byte behind it, unless
  // the scheme is glued behind a letter or digit.
  std::optional<std::size_t> SchemeAt(std::size_t match) const {
    const std::string_view rest = std::string_view(lowered_).substr(match);
    if (match > 0 && ascii::IsLetterOrDigit(lowered_[match - 1])) return std::nullopt;
    for (std::size_t i = 0; i < kSchemes.size(); ++i) {
      const std::string_view written = kSchemes[i].written;
      if (rest.size() > written.size() && rest.starts_with(written)) return i;
    }
    return std::nullopt;
  }

  std::span<const Reading> ReadingsAt(std::size_t match) const {
    if (match == first_visible_) return kOpeningReadings;
    if (match > 0 && IsQuote(text_[match - 1])) return kQuotedReadings;
    return kPlainReadings;
  }

  void ReadMatch(std::size_t match) {
    const std::optional<std::size_t> scheme_index = SchemeAt(match);
    if (!scheme_index) return;
    const Scheme& scheme = kSchemes[*scheme_index];
    std::size_t authority = match + scheme.written.size();
    while (authority < size_ && (text_[authority] == '/' || text_[authority] == '\\')) ++authority;

    for (const Reading reading : ReadingsAt(match)) {
      if (collector_.Full()) break;
      const std::size_t host_start = scanner_.HostStart(authority, reading == kJoiningLines);
      // With a user part, the text is also read from the authority on, as
      // if there were none.
      if (host_start != authority) {
        ReadUrl({match, &scheme, authority, {.through_user_part = true}});
      }
      // Reading from the same host start again would give the same URL.
      std::size_t& last = last_host_start_[reading][*scheme_index];
      if (last == host_start) continue;
      last = host_start;
      ReadUrl({match, &scheme, host_start, {.joining = reading == kJoiningLines}});
    }
  }

  // Reads one URL: its host, what follows the host, and its path. The span
  // is recorded even when the URL is private or does not normalize.
  void ReadUrl(const Attempt& a) {
    const std::optional<HostScan> host = ScanHost(a);
    if (!host) return;
    const std::optional<AfterHost> after = ScanAfterHost(a, *host);
    if (!after) return;
    std::string url = collector_.NormalizedPublicUrl(
        scanner_.UrlText(a.scheme->prefix, a.mode, a.text_start, after->end));
    AddSpan(a.match, after->end);
    if (url.empty()) return;
    if (!after->has_rest) {
      collector_.Add(std::move(url));
      return;
    }
    ReadPath(a, *host);
  }

  // Reads the host and port; no value when they make no host.
  std::optional<HostScan> ScanHost(const Attempt& a) {
    std::size_t q = scanner_.SkipBreaks(a.mode, a.text_start);
    HostScan scan{a.text_start, a.text_start, kNotFound, a.text_start};
    const bool bracketed = q < size_ && text_[q] == '[';
    if (bracketed) {
      const std::size_t close = scanner_.FindClosingBracket(q);
      if (close == kNotFound) return std::nullopt;
      scan.floor = close + 1;
      q = scan.floor;
    }
    scan.host_end = scan.floor;
    bool colon = false;
    while (q < size_ && InClass(text_[q], kHostByte)) {
      const char c = text_[q];
      if (!bracketed && colon && !ascii::IsDigit(c)) {
        // The port ends here. Dots and colons behind it may end a sentence;
        // any other host byte makes the whole no host.
        scan.port_end = q;
        while (q < size_ && (text_[q] == '.' || text_[q] == ':')) {
          scan.host_end = q + 1;
          q = scanner_.SkipBreaks(a.mode, q + 1);
        }
        if (q < size_ && InClass(text_[q], kHostByte)) return std::nullopt;
        break;
      }
      colon = colon || c == ':';
      scan.host_end = q + 1;
      q = scanner_.SkipBreaks(a.mode, q + 1);
    }
    scan.scan_end = q;
    return scan;
  }

  // Whether a path, query or fragment follows the host and, when none does,
  // where the URL ends; no value when the attempt gives no URL.
  std::optional<AfterHost> ScanAfterHost(const Attempt& a, const HostScan& host) const {
    const std::size_t q = host.scan_end;
    if (a.mode.through_user_part && q < size_ && text_[q] == '@') return std::nullopt;
    AfterHost after{false, host.host_end};
    if (q < size_ && scanner_.StartsRest(a.mode, text_[q])) {
      // A rest made of trailing punctuation only ends the sentence, not the URL.
      std::size_t punctuation_end = host.host_end;
      const std::size_t next = scanner_.SkipPunctuation(a.mode, q, punctuation_end);
      if (next < size_ && !scanner_.IsTerminator(a.mode, text_[next])) {
        after.has_rest = true;
      } else {
        after.end = punctuation_end;
      }
    }
    const bool has_port = host.port_end != kNotFound;
    if (after.has_rest) {
      // Dots or colons between a port and the path make no URL.
      if (has_port && host.host_end > host.port_end) return std::nullopt;
    } else {
      // Trimmed of trailing punctuation, the text must keep a host and end
      // within its port.
      after.end = scanner_.Trim(a.mode, after.end, host.floor);
      if (after.end <= a.text_start || (has_port && after.end > host.port_end)) return std::nullopt;
    }
    return after;
  }

  // Reads the path behind the host, adds the URL and widens the last span
  // over it. The query and the fragment stay out of the URL text.
  void ReadPath(const Attempt& a, const HostScan& host) {
    const PathScan path = ScanPath(a, host.host_end);
    const PathUrlEnd url_end = EndOfPathUrl(a, host, path);
    const std::size_t text_end = std::min(url_end.end, a.text_start + kMaxUrlTextBytes);
    const std::string_view written = text_.substr(a.text_start, text_end - a.text_start);
    if (a.mode.joining || !collector_.IsLastLongText(a.scheme->prefix, written)) {
      collector_.AddWrittenUrl(scanner_.UrlText(a.scheme->prefix, a.mode, a.text_start, text_end));
    }
    // A joined URL's span stops at the first line break behind its host, so
    // that the text after it is read by the bare-host pass.
    const std::size_t reach =
        a.mode.joining ? scanner_.FirstLineBreak(host.host_end, url_end.reach) : url_end.reach;
    spans_.back().end = std::max(spans_.back().end, reach);
  }

  PathScan ScanPath(const Attempt& a, std::size_t host_end) {
    if (!a.mode.joining) {
      const std::size_t stop = scanner_.PathEndAsWritten(a.mode, host_end);
      return {stop, stop};
    }
    PathScan scan{host_end, host_end};
    for (; scan.stop < size_; ++scan.stop) {
      const char c = text_[scan.stop];
      if (IsLineBreak(c)) continue;
      if (scanner_.IsTerminator(a.mode, c) || IsQueryOrFragmentStart(c)) break;
      scan.path_end = scan.stop + 1;
    }
    return scan;
  }

  // The URL ends behind its path, or behind punctuation there that ends it,
  // and is trimmed of trailing punctuation unless a query or fragment goes on.
  PathUrlEnd EndOfPathUrl(const Attempt& a, const HostScan& host, const PathScan& path) {
    std::size_t reach = path.path_end;
    if (path.stop < size_ && IsQueryOrFragmentStart(text_[path.stop])) {
      const std::size_t punctuation_end = QueryPunctuationEnd(a, path);
      if (punctuation_end == kNotFound) return {path.path_end, path.path_end};
      reach = punctuation_end;
    }
    const std::size_t end = a.mode.joining ? scanner_.Trim(a.mode, reach, host.floor)
                                           : scanner_.TrimAsWritten(reach, host.floor);
    return {end, reach};
  }

  // Where the punctuation that starts at the query or fragment ends, or
  // kNotFound when more of the URL follows it.
  std::size_t QueryPunctuationEnd(const Attempt& a, const PathScan& path) {
    std::size_t punctuation_end = path.path_end;
    std::size_t next = path.stop;
    if (a.mode.joining) {
      next = scanner_.SkipPunctuation(a.mode, path.stop, punctuation_end);
    } else {
      next = scanner_.PunctuationEndAsWritten(a.mode, path.stop);
      if (next > path.stop) punctuation_end = next;
    }
    if (next < size_ && !scanner_.IsTerminator(a.mode, text_[next])) return kNotFound;
    return punctuation_end;
  }

  // Spans come in order of their starts (the match positions), so they are
  // merged as they come: one that starts at or before the end of the last
  // merged span extends it.
  void AddSpan(std::size_t start, std::size_t end) {
    if (!spans_.empty() && start <= spans_.back().end) {
      spans_.back().end = std::max(spans_.back().end, end);
    } else {
      spans_.push_back({start, end});
    }
  }

  // Gives each span the position of its first "$" or backquote.
  void MarkExpansions() {
    for (UrlSpan& span : spans_) {
      for (std::size_t i = span.start; i < span.end; ++i) {
        if (text_[i] == '$' || text_[i] == '`') {
          span.expansion = i;
          break;
        }
      }
    }
  }

  std::string_view text_;
  std::size_t size_;
  std::string lowered_;
  std::size_t first_visible_ = 0;  // behind leading blanks and control bytes
  UrlCollector& collector_;
  UrlTextScanner scanner_;
  std::vector<UrlSpan> spans_;
  std::array<std::array<std::size_t, kSchemes.size()>, kReadingCount> last_host_start_{
      {{kNotFound, kNotFound}, {kNotFound, kNotFound}}};
};

}  // namespace

std::vector<UrlSpan> FindSchemeUrls(std::string_view text, UrlCollector& collector) {
  if (collector.Full()) return {};
  return SchemePass(text, collector).FindUrls();
}

}  // namespace ostrel
