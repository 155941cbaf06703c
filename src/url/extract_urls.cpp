#include "url/extract_urls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "url/bare_host.h"
#include "url/host_tables.h"
#include "url/normalize.h"
#include "url/private_network.h"

namespace ostrel {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kBracketSearchBytes = 2048;
constexpr std::string_view kHttp = "http";
constexpr std::string_view kTokenSeparators = "!#$&()*=?[]{|}";
// The most bytes of a written URL (from its host on) that are normalized. The
// request carries at most 2048 bytes of a URL anyway, and the bound keeps the
// cost of URLs nested in a long path linear: without it a string of nested
// URLs whose dot segments make them all one URL costs the square of its length.
constexpr std::size_t kMaxUrlTextBytes = 2048;

struct Scheme {
  std::string_view written;  // lower case, with its colon
  std::string_view prefix;   // canonical, with two slashes
};
constexpr std::array<Scheme, 2> kSchemes = {{{"https:", "https://"}, {"http:", "http://"}}};

// Byte classes, one bit each, looked up in a table of all 256 byte values.
enum ByteClass : std::uint8_t {
  kTerminatorByte = 1 << 0,
  kHostByte = 1 << 1,
  kTokenBreakByte = 1 << 2,
  kWhitespaceByte = 1 << 3,
  kLineBreakByte = 1 << 4,
  kTrailingByte = 1 << 5,
  kUserinfoStopByte = 1 << 6,
};

constexpr std::string_view kWhitespace = " \t\n\v\f\r";
constexpr std::string_view kLineBreaks = "\t\n\r";
constexpr std::string_view kTerminators = "\"'),;<>\\]`}";
constexpr std::string_view kHostPunctuation = "%-.:_~";
constexpr std::string_view kUserinfoStops = "\"#/?";

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  const auto mark = [&](std::string_view bytes, std::uint8_t bit) {
    for (const char c : bytes) classes[static_cast<unsigned char>(c)] |= bit;
  };
  mark(kWhitespace, kWhitespaceByte | kTerminatorByte | kTokenBreakByte | kUserinfoStopByte);
  mark(kLineBreaks, kLineBreakByte);
  mark(kTerminators, kTerminatorByte | kTokenBreakByte);
  mark(kTokenSeparators, kTokenBreakByte);
  mark(kTrailingPunctuation, kTrailingByte);
  mark(kUserinfoStops, kUserinfoStopByte);
  mark(kHostPunctuation, kHostByte);
  for (int c = 0; c < 256; ++c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c >= 0x80) classes[static_cast<std::size_t>(c)] |= kHostByte;
  }
  return classes;
}();

bool Has(char c, ByteClass bit) { return (kByteClasses[static_cast<unsigned char>(c)] & bit) != 0; }

bool IsUrlTerminator(char c) { return Has(c, kTerminatorByte); }
bool IsUrlSpanTerminator(char c) { return c != '\\' && IsUrlTerminator(c); }
bool IsLineBreak(char c) { return Has(c, kLineBreakByte); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Branch-free, so that lower-casing a whole string vectorizes.
char Lower(char c) {
  const bool upper = static_cast<unsigned char>(c - 'A') < 26;
  return static_cast<char>(c + (upper ? 'a' - 'A' : 0));
}
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Span {
  std::size_t start;
  std::size_t end;
  std::size_t mark = kNone;  // first "$" or backquote inside, after merging
};

// Texts up to this size are remembered in a table, while the table holds
// fewer than kMemoBudgetBytes bytes of text; of longer texts only the last one
// is remembered (URLs nested in a long path give the same text again and again).
constexpr std::size_t kMaxRememberedTextBytes = 256;
constexpr std::size_t kMemoBudgetBytes = std::size_t{1} << 20;

// Lets the memo tables below be searched with a std::string_view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Where found URLs go: the result through the add rule, alternate forms to
// the deferred list. A text met again (a URL read twice or written twice)
// gives what it gave before, so it is looked up instead of normalized again.
class Output {
 public:
  Output(const std::vector<std::string>& result, std::size_t limit,
         const std::function<void(std::string)>& add_url, std::vector<std::string>& deferred)
      : result_(result), limit_(limit), add_url_(add_url), deferred_(deferred) {}

  bool Full() const { return result_.size() >= limit_; }

  void AddUrl(std::string url) const { add_url_(std::move(url)); }

  // The normalized host text of a scheme URL, or "" when it does not
  // normalize or names a private host.
  std::string PublicNorm(std::string_view host_text) {
    const bool short_text = host_text.size() <= kMaxRememberedTextBytes;
    if (short_text) {
      const auto it = public_norms_.find(host_text);
      if (it != public_norms_.end()) return it->second;
    }
    std::string norm = NormalizeUrl(host_text);
    if (!norm.empty() && IsPrivateNetworkUrl(norm)) norm.clear();
    if (short_text && Remember(host_text.size() + norm.size())) {
      public_norms_.emplace(host_text, norm);
    }
    return norm;
  }

  // Whether `prefix` followed by `rest` is the long text handled last; asked
  // before the text is built.
  bool IsLastLongText(std::string_view prefix, std::string_view rest) const {
    const std::string_view last = last_long_text_;
    return last.size() == prefix.size() + rest.size() && last.size() > kMaxRememberedTextBytes &&
           last.starts_with(prefix) && last.ends_with(rest);
  }

  void AddCandidates(std::string_view url_text) {
    if (url_text.size() <= kMaxRememberedTextBytes) {
      if (handled_.find(url_text) != handled_.end()) return;
      if (Remember(url_text.size())) handled_.emplace(url_text);
    } else {
      if (url_text == last_long_text_) return;
      last_long_text_.assign(url_text);
    }
    std::vector<std::string> list = NormalizeUrlCandidates(url_text);
    if (list.empty()) return;
    add_url_(std::move(list.front()));
    std::move(list.begin() + 1, list.end(), std::back_inserter(deferred_));
  }

 private:
  const std::vector<std::string>& result_;
  std::size_t limit_;
  const std::function<void(std::string)>& add_url_;
  std::vector<std::string>& deferred_;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> public_norms_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> handled_;
  std::string last_long_text_;
  std::size_t remembered_bytes_ = 0;

  bool Remember(std::size_t bytes) {
    if (remembered_bytes_ + bytes > kMemoBudgetBytes) return false;
    remembered_bytes_ += bytes;
    return true;
  }
};

enum Reading : std::size_t { kPlain = 0, kJoining = 1, kReadings = 2 };

// Finds the URLs written with an http or https scheme in one string, and
// records the stretches that the attempts cover, merged.
class SchemePass {
 public:
  SchemePass(std::string_view s, Output& out, std::vector<Span>& spans)
      : s_(s), n_(s.size()), low_(s), out_(out), spans_(spans) {
    for (char& c : low_) c = Lower(c);
    lead_ = 0;
    while (lead_ < n_ && static_cast<unsigned char>(s_[lead_]) <= ' ') ++lead_;
  }

  void Run() {
    std::size_t pos = 0;
    while (!out_.Full()) {
      const std::size_t p = FindHttp(pos);
      if (p == kNone) return;
      Match(p);
      pos = p + kHttp.size();
    }
  }

 private:
  // One way of reading the URL text from S on.
  struct Attempt {
    std::size_t p;
    const Scheme* scheme;
    std::size_t start;  // S
    bool before_user;   // S = A while a user part follows: stricter terminators
    bool joining;       // line breaks are passed over and left out
  };

  struct ForwardRun {
    std::size_t from = kNone;
    std::size_t to = 0;
  };

  struct UserScan {
    std::size_t from = kNone;
    std::size_t to = 0;
    std::size_t at = kNone;
  };

  std::size_t FindHttp(std::size_t pos) const {
    while (pos + kHttp.size() <= n_) {
      const void* found = std::memchr(low_.data() + pos, 'h', n_ - kHttp.size() + 1 - pos);
      if (found == nullptr) return kNone;
      const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(found) - low_.data());
      if (std::memcmp(low_.data() + p, kHttp.data(), kHttp.size()) == 0) return p;
      pos = p + 1;
    }
    return kNone;
  }

  void Match(std::size_t p) {
    const std::string_view rest = std::string_view(low_).substr(p);
    std::size_t scheme_index = 0;
    while (scheme_index < kSchemes.size() &&
           !(rest.size() > kSchemes[scheme_index].written.size() &&
             rest.starts_with(kSchemes[scheme_index].written))) {
      ++scheme_index;
    }
    if (scheme_index == kSchemes.size()) return;
    if (p > 0 && IsLetterOrDigit(low_[p - 1])) return;
    const Scheme& scheme = kSchemes[scheme_index];

    std::size_t authority = p + scheme.written.size();
    while (authority < n_ && (s_[authority] == '/' || s_[authority] == '\\')) ++authority;

    std::array<Reading, kReadings> readings{};
    std::size_t reading_count = 0;
    const char before = p > 0 ? s_[p - 1] : '\0';
    if (p == lead_) {
      readings[reading_count++] = kJoining;
    } else if (before == '"' || before == '\'' || before == '`') {
      readings[reading_count++] = kJoining;
      readings[reading_count++] = kPlain;
    } else {
      readings[reading_count++] = kPlain;
    }

    for (std::size_t r = 0; r < reading_count && !out_.Full(); ++r) {
      const Reading reading = readings[r];
      const std::size_t host_start = HostStart(authority, reading);
      if (host_start != authority) {
        Run({p, &scheme, authority, true, false});
      }
      std::size_t& last = last_host_start_[reading][scheme_index];
      if (last == host_start) continue;
      last = host_start;
      Run({p, &scheme, host_start, false, reading == kJoining});
    }
  }

  // H: the position after the last "@" of the user part that may follow the
  // authority start, or the authority start itself.
  std::size_t HostStart(std::size_t authority, Reading reading) {
    UserScan& cache = user_scans_[reading];
    if (cache.from == kNone || authority < cache.from || authority > cache.to) {
      cache = {authority, authority, kNone};
      const bool joining = reading == kJoining;
      std::size_t q = authority;
      for (; q < n_; ++q) {
        const char c = s_[q];
        if (Has(c, kUserinfoStopByte) && !(joining && IsLineBreak(c))) break;
        if (c == '@') cache.at = q;
      }
      cache.to = q;
    }
    if (cache.at == kNone || cache.at < authority) return authority;
    return cache.at + 1;
  }

  // The first "]" in the window that starts at `bracket`, or kNone.
  std::size_t FindClosingBracket(std::size_t bracket) {
    if (close_from_ == kNone || bracket < close_from_ || bracket > close_at_) {
      const void* found = std::memchr(s_.data() + bracket, ']', n_ - bracket);
      close_from_ = bracket;
      close_at_ = found == nullptr
                      ? n_
                      : static_cast<std::size_t>(static_cast<const char*>(found) - s_.data());
    }
    const std::size_t window = std::min(n_ - bracket, kBracketSearchBytes);
    return close_at_ < bracket + window ? close_at_ : kNone;
  }

  bool IsTerminator(const Attempt& a, char c) const {
    return a.before_user ? IsUrlTerminator(c) : IsUrlSpanTerminator(c);
  }

  std::size_t SkipBreaks(const Attempt& a, std::size_t q) const {
    if (a.joining) {
      while (q < n_ && IsLineBreak(s_[q])) ++q;
    }
    return q;
  }

  // Passes over trailing punctuation that does not end the URL (and line
  // breaks when joining) from q; `last` is moved behind each punctuation byte.
  std::size_t SkipPunctuation(const Attempt& a, std::size_t q, std::size_t& last) const {
    while (q < n_) {
      const char c = s_[q];
      if (a.joining && IsLineBreak(c)) {
        ++q;
      } else if (Has(c, kTrailingByte) && !IsTerminator(a, c)) {
        last = ++q;
      } else {
        break;
      }
    }
    return q;
  }

  std::size_t Trim(const Attempt& a, std::size_t end, std::size_t floor) const {
    while (end > floor) {
      if (a.joining) {
        while (end > floor && IsLineBreak(s_[end - 1])) --end;
      }
      if (end > floor && Has(s_[end - 1], kTrailingByte)) {
        --end;
      } else {
        break;
      }
    }
    return end;
  }

  // Trim without joining, remembering the punctuation run before the last
  // end: URLs nested in one path end at the same place.
  std::size_t TrimPlain(std::size_t end, std::size_t floor) {
    if (end != trim_end_) {
      std::size_t start = end;
      while (start > 0 && Has(s_[start - 1], kTrailingByte)) --start;
      trim_end_ = end;
      trim_start_ = start;
    }
    return std::max(trim_start_, floor);
  }

  // The first position at or after `from` whose byte fails `pass`, or n. The
  // scan is remembered: every byte of [run.from, run.to) passed, so a scan
  // from inside that range ends at run.to as well, and URLs nested in one
  // path share one scan instead of each reading the rest of the string.
  template <typename Pass>
  std::size_t ScanForward(ForwardRun& run, std::size_t from, Pass pass) {
    if (run.from == kNone || from < run.from || from > run.to) {
      std::size_t q = from;
      while (q < n_ && pass(s_[q])) ++q;
      run = {from, q};
    }
    return run.to;
  }

  // Spans come in order of their starts (the match positions), so they are
  // merged as they come: one that starts at or before the end of the last
  // merged span extends it. A span's end only grows after it is recorded.
  void AddSpan(std::size_t start, std::size_t end) {
    if (!spans_.empty() && start <= spans_.back().end) {
      spans_.back().end = std::max(spans_.back().end, end);
    } else {
      spans_.push_back({start, end});
    }
  }

  // The canonical prefix and s[S, end), without line breaks when joining;
  // built in one buffer that is reused from attempt to attempt.
  std::string_view UrlText(const Attempt& a, std::size_t end) {
    text_.assign(a.scheme->prefix);
    const std::string_view written = s_.substr(a.start, end - a.start);
    if (!a.joining) {
      text_.append(written);
    } else {
      for (const char c : written) {
        if (!IsLineBreak(c)) text_.push_back(c);
      }
    }
    return text_;
  }

  void Run(const Attempt& a) {
    // Host scan.
    std::size_t q = SkipBreaks(a, a.start);
    std::size_t floor = a.start;  // B
    bool bracketed = false;
    if (q < n_ && s_[q] == '[') {
      const std::size_t close = FindClosingBracket(q);
      if (close == kNone) return;
      floor = close + 1;
      q = floor;
      bracketed = true;
    }
    std::size_t host_end = floor;  // HE
    std::size_t port_end = kNone;  // L
    bool colon = false;
    while (q < n_ && Has(s_[q], kHostByte)) {
      const char c = s_[q];
      if (!bracketed && colon && !IsDigit(c)) {
        port_end = q;
        while (q < n_ && (s_[q] == '.' || s_[q] == ':')) {
          host_end = q + 1;
          q = SkipBreaks(a, q + 1);
        }
        if (q < n_ && (Has(s_[q], kHostByte) || s_[q] == '~')) return;
        break;
      }
      colon = colon || c == ':';
      host_end = q + 1;
      q = SkipBreaks(a, q + 1);
    }
    const std::size_t scan_end = q;  // E

    // After the host: a rest (path, query or fragment), or the end.
    if (a.before_user && scan_end < n_ && s_[scan_end] == '@') return;
    bool has_rest = false;
    std::size_t end = host_end;
    if (scan_end < n_) {
      const char c = s_[scan_end];
      if (c == '#' || c == '/' || c == '?' || (c == '\\' && !a.before_user)) {
        std::size_t punctuation_end = host_end;  // F
        const std::size_t next = SkipPunctuation(a, scan_end, punctuation_end);
        if (next < n_ && !IsTerminator(a, s_[next])) {
          has_rest = true;
        } else {
          end = punctuation_end;
        }
      }
    }

    if (has_rest) {
      if (port_end != kNone && host_end > port_end) return;
    } else {
      end = Trim(a, end, floor);
      if (end <= a.start || (port_end != kNone && end > port_end)) return;
    }

    std::string norm = out_.PublicNorm(UrlText(a, end));
    AddSpan(a.p, end);
    if (norm.empty()) return;
    if (!has_rest) {
      out_.AddUrl(std::move(norm));
      return;
    }

    // Path scan; the query and the fragment stay out of the URL text.
    std::size_t path_end = host_end;  // P
    if (a.joining) {
      for (q = host_end; q < n_; ++q) {
        const char c = s_[q];
        if (IsLineBreak(c)) continue;
        if (IsTerminator(a, c) || c == '?' || c == '#') break;
        path_end = q + 1;
      }
    } else {
      q = ScanForward(path_runs_[a.before_user], host_end,
                      [&](char c) { return !IsTerminator(a, c) && c != '?' && c != '#'; });
      path_end = q;
    }
    std::size_t chosen = path_end;
    bool trim = true;
    if (q < n_ && (s_[q] == '?' || s_[q] == '#')) {
      std::size_t punctuation_end = path_end;  // G
      std::size_t next = q;
      if (a.joining) {
        next = SkipPunctuation(a, q, punctuation_end);
      } else {
        next = ScanForward(punctuation_runs_[a.before_user], q,
                           [&](char c) { return Has(c, kTrailingByte) && !IsTerminator(a, c); });
        if (next > q) punctuation_end = next;
      }
      if (next < n_ && !IsTerminator(a, s_[next])) {
        trim = false;
      } else {
        chosen = punctuation_end;
      }
    }
    end = chosen;
    if (trim) end = a.joining ? Trim(a, chosen, floor) : TrimPlain(chosen, floor);
    const std::size_t text_end = std::min(end, a.start + kMaxUrlTextBytes);
    if (a.joining ||
        !out_.IsLastLongText(a.scheme->prefix, s_.substr(a.start, text_end - a.start))) {
      out_.AddCandidates(UrlText(a, text_end));
    }

    // The span stops at the first line break left out behind the host, so
    // that text after it is read by the bare-host pass.
    std::size_t span_end = chosen;
    if (a.joining) {
      for (std::size_t i = host_end; i < chosen; ++i) {
        if (IsLineBreak(s_[i])) {
          span_end = i;
          break;
        }
      }
    }
    spans_.back().end = std::max(spans_.back().end, span_end);
  }

  std::string_view s_;
  std::size_t n_;
  std::string low_;
  std::size_t lead_;
  Output& out_;
  std::vector<Span>& spans_;
  std::array<UserScan, kReadings> user_scans_{};
  std::array<std::array<std::size_t, kSchemes.size()>, kReadings> last_host_start_{
      {{kNone, kNone}, {kNone, kNone}}};
  std::size_t close_from_ = kNone;
  std::size_t close_at_ = kNone;
  // Indexed by Attempt::before_user, which chooses the terminator test.
  std::array<ForwardRun, 2> path_runs_{};
  std::array<ForwardRun, 2> punctuation_runs_{};
  std::size_t trim_end_ = kNone;
  std::size_t trim_start_ = 0;
  std::string text_;
};

// The expansion mark of each merged span: its first "$" or backquote.
void MarkExpansions(std::vector<Span>& merged, std::string_view s) {
  for (Span& span : merged) {
    for (std::size_t i = span.start; i < span.end; ++i) {
      if (s[i] == '$' || s[i] == '`') {
        span.mark = i;
        break;
      }
    }
  }
}

// Reads every shell-like token outside the scheme URLs as a possible host
// name written without a scheme. Only tokens with a "." can be one, so the pass
// jumps from dot to dot and widens each to its token.
void BareHostPass(std::string_view s, const std::vector<Span>& merged, Output& out) {
  const std::size_t n = s.size();
  std::size_t q = 0;  // always at the start of the string or behind a token
  std::size_t span = 0;
  while (q < n && !out.Full()) {
    const void* dot = std::memchr(s.data() + q, '.', n - q);
    if (dot == nullptr) return;
    std::size_t t = static_cast<std::size_t>(static_cast<const char*>(dot) - s.data());
    std::size_t u = t + 1;
    while (t > q && !Has(s[t - 1], kTokenBreakByte)) --t;
    while (u < n && !Has(s[u], kTokenBreakByte)) ++u;
    q = u;
    while (span < merged.size() && merged[span].end <= t) ++span;
    if (span < merged.size() && merged[span].start <= t &&
        (merged[span].mark == kNone || t <= merged[span].mark)) {
      continue;
    }
    const std::string candidate = BareHostCandidate(s, t, u);
    if (!candidate.empty()) out.AddCandidates(candidate);
  }
}

}  // namespace

std::vector<std::string> ExtractUrls(const std::vector<std::string>& strings, std::size_t limit) {
  std::vector<std::string> result;
  std::vector<std::string> deferred;
  // The add rule: no empty URL, none past the limit, no private host, no
  // duplicate (a linear search: the result holds at most `limit` entries).
  const std::function<void(std::string)> AddUrl = [&](std::string url) {
    if (url.empty() || result.size() >= limit || IsPrivateNetworkUrl(url) ||
        std::find(result.begin(), result.end(), url) != result.end()) {
      return;
    }
    result.push_back(std::move(url));
  };
  Output out(result, limit, AddUrl, deferred);

  for (const std::string& s : strings) {
    std::vector<Span> spans;
    if (!out.Full()) SchemePass(s, out, spans).Run();
    MarkExpansions(spans, s);
    BareHostPass(s, spans, out);
    if (out.Full()) break;
  }
  for (std::string& url : deferred) AddUrl(std::move(url));
  return result;
}

}  // namespace ostrel
