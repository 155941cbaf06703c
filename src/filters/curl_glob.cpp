// SPDX-License-Identifier: Apache-2.0
// curl's URL globbing as curl 7.88 does it (tool_urlglob.c).
//
// A URL argument is read left to right into pieces: literal text (where \ only
// escapes the four glob bytes, and "[]" or a bracketed IPv6 address stays
// literal), {a,b} sets (where \ escapes any byte) and [x-y:step] ranges of
// letters or numbers. The URLs are the combinations of the pieces' values,
// the last piece changing fastest. curl counts them before it makes them, in
// an unsigned long, and makes exactly that many: a count that wraps to zero
// gives one URL, and a product that overflows is an error. The arithmetic
// below keeps curl's types (char, unsigned long, int) so that these edges,
// and the wrap of a letter range past 127 on a platform of signed char, come
// out as the platform's curl has them.
#include "filters/curl_glob.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace ostrel::filters {
namespace {

// curl's limit of pieces in one URL (GLOB_PATTERN_NUM): the hundredth is an
// error.
constexpr std::size_t kMaxGlobPieces = 100;
// A letter range spans at most 'a' to 'z'.
constexpr int kMaxLetterSpan = 'z' - 'a';
// curl's MAX_IP6LEN: a bracketed address this long or longer is no address.
constexpr std::size_t kMaxBracketedAddress = 128;
// The bytes a backslash escapes outside a set.
constexpr std::string_view kGlobBytes = "{}[]";

enum class PieceKind : unsigned char { kSet, kLetters, kNumbers };

struct Piece {
  PieceKind kind = PieceKind::kSet;
  std::vector<std::string> elements;  // kSet; literal text is a set of one
  char min_c = 0;                     // kLetters
  char max_c = 0;
  int step_c = 1;
  unsigned long min_n = 0;  // kNumbers
  unsigned long max_n = 0;
  unsigned long step_n = 1;
  std::size_t pad = 0;
};

struct Glob {
  std::vector<Piece> pieces;
  unsigned long amount = 1;  // curl's count of URLs, as curl computes it
  bool changed = false;      // a set, a range or an escape was read
};

// curl's multiply(): the count times `with`, in unsigned long, an error
// when the product does not fit; a factor of zero makes the count zero.
bool Multiply(unsigned long& amount, unsigned long with) {
  if (with == 0) {
    amount = 0;
    return true;
  }
  const unsigned long sum = amount * with;
  if (sum / with != amount) return false;
  amount = sum;
  return true;
}

// The bytes C's isspace() takes in the C locale, which strtoul() skips.
constexpr bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// curl's ISBLANK.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Number {
  unsigned long value = 0;
  std::size_t end = 0;    // where strtoul's end pointer is left
  bool overflow = false;  // strtoul sets ERANGE
};

// strtoul(text + from, &end, 10) on `text`: blanks, a sign, digits; a
// minus negates in unsigned arithmetic; no digits leaves the end at `from`.
Number ParseUnsigned(std::string_view text, std::size_t from) {
  Number number;
  number.end = from;
  std::size_t i = from;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !ascii::IsDigit(text[i])) return number;
  constexpr unsigned long kMax = std::numeric_limits<unsigned long>::max();
  constexpr unsigned long kBase = 10;
  for (; i < text.size() && ascii::IsDigit(text[i]); ++i) {
    const auto digit = static_cast<unsigned long>(text[i] - '0');
    if (number.value > (kMax - digit) / kBase) number.overflow = true;
    number.value = number.value * kBase + digit;
  }
  number.end = i;
  if (number.overflow) {
    number.value = kMax;
  } else if (negative) {
    number.value = 0UL - number.value;
  }
  return number;
}

// The bytes curl's URL parser rejects anywhere in a URL: controls and blanks.
constexpr bool IsJunk(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f || c == ' ';
}

// Whether `text`, from a "[" to the first "]", is a bracketed IPv6 address
// (with an optional %zone) as curl's URL parser takes one as a host name:
// curl leaves such brackets in the URL instead of reading a range. A byte
// that ends a host name (or starts one, "@") cuts the brackets apart there.
bool IsBracketedAddress(std::string_view text) {
  constexpr std::size_t kShortest = 4;  // "[::]"
  constexpr std::size_t kMaxZone = 15;
  constexpr std::string_view kAddressBytes = "0123456789abcdefABCDEF:.";
  constexpr std::string_view kEncodedPercent = "25";
  constexpr std::string_view kHostEnds = "/?#@";
  if (text.size() >= kMaxBracketedAddress || text.size() < kShortest) return false;
  if (std::any_of(text.begin(), text.end(), IsJunk)) return false;
  if (text.find_first_of(kHostEnds) != std::string_view::npos) return false;
  const std::string_view inner = text.substr(1, text.size() - 2);
  const std::size_t length = std::min(inner.find_first_not_of(kAddressBytes), inner.size());
  if (length != inner.size()) {
    if (inner[length] != '%') return false;
    std::string_view zone = inner.substr(length + 1);
    if (zone.starts_with(kEncodedPercent) && zone.size() > kEncodedPercent.size()) {
      zone.remove_prefix(kEncodedPercent.size());
    }
    if (zone.empty() || zone.size() > kMaxZone) return false;
  }
  const std::string address(inner.substr(0, length));
  in6_addr binary{};
  return inet_pton(AF_INET6, address.c_str(), &binary) == 1;
}

// A {…} set, from just past its "{". Within it a backslash escapes any byte.
bool ReadSet(std::string_view url, std::size_t& pos, Glob& glob) {
  Piece piece;
  std::string element;
  const std::size_t first = pos;
  while (pos < url.size()) {
    const char c = url[pos];
    if (c == '{' || c == '[' || c == ']') return false;  // nested, or a stray "]"
    if (c == '}' || c == ',') {
      if (c == '}' && pos == first) return false;  // "{}"
      piece.elements.push_back(element);
      element.clear();
      ++pos;
      if (c == '}') {
        if (!Multiply(glob.amount, piece.elements.size())) return false;
        glob.pieces.push_back(std::move(piece));
        return true;
      }
      continue;
    }
    if (c == '\\' && pos + 1 < url.size()) ++pos;
    element += url[pos++];
  }
  return false;  // the URL ends inside the set
}

// A [a-z:step] range of letters, from just past its "[".
bool ReadLetters(std::string_view url, std::size_t& pos, Glob& glob) {
  constexpr std::size_t kEndOffset = 3;   // "a-z" before the "]" or ":"
  constexpr std::size_t kStepOffset = 4;  // the step after "a-z:"
  if (pos + kEndOffset >= url.size() || url[pos + 1] != '-') return false;
  const char min_c = url[pos];
  const char max_c = url[pos + 2];
  unsigned long step = 1;
  if (url[pos + kEndOffset] == ':') {
    const Number number = ParseUnsigned(url, pos + kStepOffset);
    if (number.overflow || number.end == pos + kStepOffset || number.end >= url.size() ||
        url[number.end] != ']') {
      return false;
    }
    step = number.value;
    pos = number.end + 1;
  } else if (url[pos + kEndOffset] == ']') {
    pos += kEndOffset + 1;
  } else {
    return false;
  }
  const int span = max_c - min_c;
  if (step == 0 || step > static_cast<unsigned long>(std::numeric_limits<int>::max()) ||
      (min_c == max_c && step != 1) ||
      (min_c != max_c &&
       (min_c > max_c || step > static_cast<unsigned long>(span) || span > kMaxLetterSpan))) {
    return false;
  }
  Piece piece;
  piece.kind = PieceKind::kLetters;
  piece.min_c = min_c;
  piece.max_c = max_c;
  piece.step_c = static_cast<int>(step);
  if (!Multiply(glob.amount, static_cast<unsigned long>(span / piece.step_c + 1))) return false;
  glob.pieces.push_back(piece);
  return true;
}

// A [1-10:step] range of numbers, from just past its "[". A first number
// written with a leading zero pads every number to its count of digits.
bool ReadNumbers(std::string_view url, std::size_t& pos, Glob& glob) {
  Piece piece;
  piece.kind = PieceKind::kNumbers;
  if (url[pos] == '0') {
    for (std::size_t i = pos; i < url.size() && ascii::IsDigit(url[i]); ++i) ++piece.pad;
  }
  const Number min = ParseUnsigned(url, pos);
  if (min.overflow || min.end >= url.size() || url[min.end] != '-') return false;
  std::size_t i = min.end + 1;
  while (i < url.size() && IsBlank(url[i])) ++i;
  if (i >= url.size() || !ascii::IsDigit(url[i])) return false;
  const Number max = ParseUnsigned(url, i);
  if (max.overflow) return false;
  std::size_t end = max.end;
  unsigned long step = 1;
  if (end < url.size() && url[end] == ':') {
    const Number number = ParseUnsigned(url, end + 1);
    if (number.overflow) return false;
    step = number.value;
    end = number.end;
  }
  if (end >= url.size() || url[end] != ']') return false;
  pos = end + 1;
  if (step == 0 || (min.value == max.value && step != 1) ||
      (min.value != max.value && (min.value > max.value || step > max.value - min.value))) {
    return false;
  }
  piece.min_n = min.value;
  piece.max_n = max.value;
  piece.step_n = step;
  if (!Multiply(glob.amount, (max.value - min.value) / step + 1)) return false;
  glob.pieces.push_back(piece);
  return true;
}

bool ReadRange(std::string_view url, std::size_t& pos, Glob& glob) {
  if (pos >= url.size()) return false;
  if (ascii::IsLetter(url[pos])) return ReadLetters(url, pos, glob);
  if (ascii::IsDigit(url[pos])) return ReadNumbers(url, pos, glob);
  return false;
}

// Literal text up to the next set or range. False on a stray "}" or "]".
bool ReadLiteral(std::string_view url, std::size_t& pos, Glob& glob) {
  std::string text;
  while (pos < url.size() && url[pos] != '{') {
    const char c = url[pos];
    if (c == '[') {
      const std::size_t close = url.find(']', pos);
      std::size_t skip = 0;
      if (close != std::string_view::npos && IsBracketedAddress(url.substr(pos, close - pos + 1))) {
        skip = close - pos + 1;
      } else if (close == pos + 1) {
        skip = 2;  // "[]"
      }
      if (skip == 0) break;
      text += url.substr(pos, skip);
      pos += skip;
      continue;
    }
    if (c == '}' || c == ']') return false;
    if (c == '\\' && pos + 1 < url.size() &&
        kGlobBytes.find(url[pos + 1]) != std::string_view::npos) {
      glob.changed = true;
      ++pos;
    }
    text += url[pos++];
  }
  if (!text.empty()) {
    Piece piece;
    piece.elements.push_back(std::move(text));
    glob.pieces.push_back(std::move(piece));
  }
  return true;
}

// The pieces of `url` as curl reads them, or no value where curl rejects it.
std::optional<Glob> ReadGlob(std::string_view url) {
  Glob glob;
  std::size_t pos = 0;
  std::size_t pieces = 0;
  while (pos < url.size()) {
    const std::size_t before = glob.pieces.size();
    if (!ReadLiteral(url, pos, glob)) return std::nullopt;
    if (glob.pieces.size() == before && pos < url.size()) {
      glob.changed = true;
      const char open = url[pos++];
      if (!(open == '{' ? ReadSet(url, pos, glob) : ReadRange(url, pos, glob))) return std::nullopt;
    }
    if (++pieces >= kMaxGlobPieces) return std::nullopt;
  }
  return glob;
}

void AppendValue(const Piece& piece, std::size_t set_index, char letter, unsigned long number,
                 std::string& out) {
  switch (piece.kind) {
    case PieceKind::kSet:
      out += piece.elements[set_index];
      break;
    case PieceKind::kLetters:
      out += letter;
      break;
    case PieceKind::kNumbers: {
      const std::string digits = std::to_string(number);
      if (digits.size() < piece.pad) {
        out.append(piece.pad - digits.size(), '0');
      }
      out += digits;
      break;
    }
  }
}

}  // namespace

std::vector<std::string> ExpandCurlGlob(std::string_view url, std::size_t max_urls) {
  // curl reads its argument as a C string.
  url = url.substr(0, url.find('\0'));
  const std::optional<Glob> glob = ReadGlob(url);
  std::vector<std::string> urls;
  if (!glob || !glob->changed) return urls;
  const std::vector<Piece>& pieces = glob->pieces;
  // Where each piece stands: an index into a set, a letter, a number.
  std::vector<std::size_t> set_index(pieces.size(), 0);
  std::vector<char> letter(pieces.size(), 0);
  std::vector<unsigned long> number(pieces.size(), 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    letter[i] = pieces[i].min_c;
    number[i] = pieces[i].min_n;
  }
  const unsigned long count = std::max(glob->amount, 1UL);
  for (unsigned long made = 0; made < count && urls.size() < max_urls; ++made) {
    if (made > 0) {
      // Advance the rightmost piece, carrying leftwards, as glob_next_url().
      bool carry = true;
      for (std::size_t k = pieces.size(); carry && k > 0; --k) {
        const std::size_t i = k - 1;
        const Piece& piece = pieces[i];
        carry = false;
        switch (piece.kind) {
          case PieceKind::kSet:
            if (++set_index[i] == piece.elements.size()) {
              set_index[i] = 0;
              carry = true;
            }
            break;
          case PieceKind::kLetters:
            letter[i] = static_cast<char>(piece.step_c + static_cast<unsigned char>(letter[i]));
            if (letter[i] > piece.max_c) {
              letter[i] = piece.min_c;
              carry = true;
            }
            break;
          case PieceKind::kNumbers:
            number[i] += piece.step_n;
            if (number[i] > piece.max_n) {
              number[i] = piece.min_n;
              carry = true;
            }
            break;
        }
      }
      if (carry) break;
    }
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      AppendValue(pieces[i], set_index[i], letter[i], number[i], out);
    }
    urls.push_back(std::move(out));
  }
  return urls;
}

}  // namespace ostrel::filters
