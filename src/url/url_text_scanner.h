// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_URL_TEXT_SCANNER_H_
#define OSTREL_URL_URL_TEXT_SCANNER_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "url/byte_classes.h"

namespace ostrel {

// How URL text is read.
struct ReadMode {
  // Read from the authority although a user part follows: stricter
  // terminators (a backslash ends the text), and no "\" path.
  bool through_user_part = false;
  // Line breaks are passed over and left out, for a URL wrapped over lines.
  bool joining = false;
};

// Byte-level scans of one string for the scheme pass. It remembers the scans
// that URLs nested in one another would each repeat, so that a string of
// nested URLs costs time in proportion to its length.
class UrlTextScanner {
 public:
  static constexpr std::size_t kNotFound = std::string_view::npos;

  explicit UrlTextScanner(std::string_view text) : text_(text), size_(text.size()) {}

  static bool IsTerminator(ReadMode mode, char c) {
    // Once a URL is read from its host, a backslash belongs to its path.
    return InClass(c, kTerminatorByte) && (mode.through_user_part || c != '\\');
  }

  // A byte behind the host that starts a path, query or fragment.
  static bool StartsRest(ReadMode mode, char c) {
    return c == '#' || c == '/' || c == '?' || (c == '\\' && !mode.through_user_part);
  }

  static bool IsQueryOrFragmentStart(char c) { return c == '?' || c == '#'; }

  // Behind the last "@" of the user part that may follow the authority
  // start, or the authority start itself. Line breaks end the user part
  // unless joining.
  std::size_t HostStart(std::size_t authority, bool joining) {
    RememberedUserPart& user = user_parts_[joining];
    if (user.from == kNotFound || authority < user.from || authority > user.to) {
      user = {authority, authority, kNotFound};
      std::size_t q = authority;
      for (; q < size_; ++q) {
        const char c = text_[q];
        if (InClass(c, kUserinfoStopByte) && !(joining && IsLineBreak(c))) break;
        if (c == '@') user.last_at = q;
      }
      user.to = q;
    }
    if (user.last_at == kNotFound || user.last_at < authority) return authority;
    return user.last_at + 1;
  }

  std::size_t SkipBreaks(ReadMode mode, std::size_t q) const {
    if (mode.joining) {
      while (q < size_ && IsLineBreak(text_[q])) ++q;
    }
    return q;
  }

  std::size_t FirstLineBreak(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i < to; ++i) {
      if (IsLineBreak(text_[i])) return i;
    }
    return to;
  }

  // The first "]" within kBracketSearchBytes of `bracket`, or kNotFound.
  std::size_t FindClosingBracket(std::size_t bracket) {
    if (close_from_ == kNotFound || bracket < close_from_ || bracket > close_at_) {
      const void* found = std::memchr(text_.data() + bracket, ']', size_ - bracket);
      close_from_ = bracket;
      close_at_ = found == nullptr
                      ? size_
                      : static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
    }
    const std::size_t window = std::min(size_ - bracket, kBracketSearchBytes);
    return close_at_ < bracket + window ? close_at_ : kNotFound;
  }

  // Passes over trailing punctuation that does not end the URL (and line
  // breaks when joining) from q; `last` is moved behind each punctuation byte.
  std::size_t SkipPunctuation(ReadMode mode, std::size_t q, std::size_t& last) const {
    while (q < size_) {
      const char c = text_[q];
      if (mode.joining && IsLineBreak(c)) {
        ++q;
      } else if (InClass(c, kTrailingByte) && !IsTerminator(mode, c)) {
        last = ++q;
      } else {
        break;
      }
    }
    return q;
  }

  // Moves `end` back over trailing punctuation (and line breaks when
  // joining), never below `floor`.
  std::size_t Trim(ReadMode mode, std::size_t end, std::size_t floor) const {
    while (end > floor) {
      if (mode.joining) {
        while (end > floor && IsLineBreak(text_[end - 1])) --end;
      }
      if (end > floor && InClass(text_[end - 1], kTrailingByte)) {
        --end;
      } else {
        break;
      }
    }
    return end;
  }

  // Trim without joining, remembering the punctuation before the last end:
  // URLs nested in one path end at the same place.
  std::size_t TrimAsWritten(std::size_t end, std::size_t floor) {
    if (end != trimmed_end_) {
      std::size_t start = end;
      while (start > 0 && InClass(text_[start - 1], kTrailingByte)) --start;
      trimmed_end_ = end;
      trimmed_start_ = start;
    }
    return std::max(trimmed_start_, floor);
  }

  // Without joining: the first position at or after `from` that ends the
  // path, the end of the URL text or the start of a query or fragment.
  std::size_t PathEndAsWritten(ReadMode mode, std::size_t from) {
    return ScanForward(path_scans_[mode.through_user_part], from, [&](char c) {
      return !IsTerminator(mode, c) && !IsQueryOrFragmentStart(c);
    });
  }

  // Without joining: the first position at or after `from` that is not
  // trailing punctuation inside the URL text.
  std::size_t PunctuationEndAsWritten(ReadMode mode, std::size_t from) {
    return ScanForward(punctuation_scans_[mode.through_user_part], from,
                       [&](char c) { return InClass(c, kTrailingByte) && !IsTerminator(mode, c); });
  }

  // `prefix` and the text [start, end), without line breaks when joining;
  // built in one buffer that the next call reuses.
  std::string_view UrlText(std::string_view prefix, ReadMode mode, std::size_t start,
                           std::size_t end) {
    url_text_.assign(prefix);
    const std::string_view written = text_.substr(start, end - start);
    if (!mode.joining) {
      url_text_.append(written);
    } else {
      for (const char c : written) {
        if (!IsLineBreak(c)) url_text_.push_back(c);
      }
    }
    return url_text_;
  }

 private:
  // How far behind a "[" that opens a host its "]" is sought.
  static constexpr std::size_t kBracketSearchBytes = 2048;

  // A stretch [from, to) of bytes known to pass a scan's test, so that a scan
  // from inside it ends at `to` as well.
  struct RememberedScan {
    std::size_t from = kNotFound;
    std::size_t to = 0;
  };

  // The last "@" in [from, to), where `to` ends a possible user part.
  struct RememberedUserPart {
    std::size_t from = kNotFound;
    std::size_t to = 0;
    std::size_t last_at = kNotFound;
  };

  // The first position at or after `from` whose byte fails `pass`, or the
  // string's size.
  template <typename Pass>
  std::size_t ScanForward(RememberedScan& scan, std::size_t from, Pass pass) {
    if (scan.from == kNotFound || from < scan.from || from > scan.to) {
      std::size_t q = from;
      while (q < size_ && pass(text_[q])) ++q;
      scan = {from, q};
    }
    return scan.to;
  }

  std::string_view text_;
  std::size_t size_;
  std::array<RememberedUserPart, 2> user_parts_{};  // indexed by ReadMode::joining
  std::size_t close_from_ = kNotFound;              // the "[" that close_at_ was sought from
  std::size_t close_at_ = kNotFound;                // the first "]" behind it, or the string's size
  // Indexed by ReadMode::through_user_part, which chooses the terminator test.
  std::array<RememberedScan, 2> path_scans_{};
  std::array<RememberedScan, 2> punctuation_scans_{};
  std::size_t trimmed_end_ = kNotFound;
  std::size_t trimmed_start_ = 0;
  std::string url_text_;
};

}  // namespace ostrel

#endif  // OSTREL_URL_URL_TEXT_SCANNER_H_
