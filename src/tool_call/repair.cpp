// SPDX-License-Identifier: Apache-2.0
#include "tool_call/repair.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/ascii.h"

namespace ostrel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD, UTF-8
constexpr std::string_view kReplacementEscape = "ufffd";            // follows a backslash

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kFirstNonAscii = 0x80;

// Hex digits after "\u", the 11 bytes "uXXXX\uXXXX" of an escaped pair.
constexpr std::size_t kEscapeDigits = 4;
constexpr std::size_t kEscapeBytes = 1 + kEscapeDigits;
constexpr std::size_t kEscapedPairBytes = 2 * kEscapeBytes + 1;
constexpr std::uint32_t kHexBase = 16;

constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kLastSurrogate = 0xDFFF;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// The well-formed UTF-8 lead bytes: the sequence length, the bits of the lead
// that belong to the value, and the smallest value that needs this length.
struct Utf8Lead {
  unsigned char first;
  unsigned char last;
  std::size_t length;
  unsigned char value_bits;
  std::uint32_t smallest;
};

constexpr std::array<Utf8Lead, 3> kUtf8Leads = {{
    {0xC2, 0xDF, 2, 0x1F, 0x80},
    {0xE0, 0xEF, 3, 0x0F, 0x800},
    {0xF0, 0xF4, 4, 0x07, 0x10000},
}};

// Bytes that pass unchanged and leave no escape open: printable ASCII and
// DEL, except the backslash.
bool IsPlainByte(unsigned char byte) {
  return byte >= kFirstPrintable && byte < kFirstNonAscii && byte != '\\';
}

bool IsSurrogate(std::uint32_t value) {
  return value >= kFirstHighSurrogate && value <= kLastSurrogate;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0 when
// none does (no overlong form, no surrogate, nothing above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const auto* row = std::find_if(kUtf8Leads.begin(), kUtf8Leads.end(), [lead](const Utf8Lead& l) {
    return lead >= l.first && lead <= l.last;
  });
  if (row == kUtf8Leads.end() || text.size() - at < row->length) {
    return 0;
  }
  std::uint32_t value = lead & row->value_bits;
  for (std::size_t i = 1; i < row->length; ++i) {
    const char byte = text[at + i];
    if (!ascii::IsContinuationByte(byte)) {
      return 0;
    }
    value = (value << 6) | (static_cast<unsigned char>(byte) & 0x3F);
  }
  if (value < row->smallest || IsSurrogate(value) || value > kLastCodePoint) {
    return 0;
  }
  return row->length;
}

// The value of four hex digits, or no value when any byte is not a digit.
std::optional<std::uint32_t> ReadHex4(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    const std::optional<unsigned> digit = ascii::HexDigitValue(c);
    if (!digit) {
      return std::nullopt;
    }
    value = value * kHexBase + *digit;
  }
  return value;
}

// Whether `text` at `at` holds "\u" and the escape of a low surrogate.
bool IsEscapedLowSurrogate(std::string_view text, std::size_t at) {
  if (text.size() - at < 2 + kEscapeDigits || text[at] != '\\' || text[at + 1] != 'u') {
    return false;
  }
  const std::optional<std::uint32_t> value = ReadHex4(text.substr(at + 2, kEscapeDigits));
  return value && *value >= kFirstLowSurrogate && *value <= kLastSurrogate;
}

// What follows a backslash at a "u": the escape of a surrogate with its
// partner, the escape of a surrogate without one, or anything else.
enum class UnicodeEscape { kSurrogatePair, kLoneSurrogate, kOther };

UnicodeEscape ClassifyUnicodeEscape(std::string_view text, std::size_t at) {
  if (text.size() - at <= kEscapeDigits) {
    return UnicodeEscape::kOther;
  }
  const std::optional<std::uint32_t> value = ReadHex4(text.substr(at + 1, kEscapeDigits));
  if (!value || !IsSurrogate(*value)) {
    return UnicodeEscape::kOther;
  }
  if (*value < kFirstLowSurrogate && IsEscapedLowSurrogate(text, at + kEscapeBytes)) {
    return UnicodeEscape::kSurrogatePair;
  }
  return UnicodeEscape::kLoneSurrogate;
}

// The repaired copy of a text, built only from the first repair on.
class RepairedCopy {
 public:
  RepairedCopy(std::string_view text, std::string& copy) : text_(text), copy_(copy) {}

  // Puts `with` in place of the `length` bytes at `at`, which lie after any
  // bytes replaced before.
  void Replace(std::size_t at, std::size_t length, std::string_view with) {
    if (!changed_) {
      copy_.reserve(text_.size());
      changed_ = true;
    }
    copy_.append(text_, kept_, at - kept_);
    copy_.append(with);
    kept_ = at + length;
  }

  // The text as repaired: a view of the text itself when nothing was replaced.
  std::string_view Finish() {
    if (!changed_) {
      return text_;
    }
    copy_.append(text_, kept_);
    return copy_;
  }

 private:
  std::string_view text_;
  std::string& copy_;
  std::size_t kept_ = 0;  // text_[kept_, ...) is not yet in the copy
  bool changed_ = false;
};

}  // namespace

std::string_view RepairEventText(std::string_view text, std::string& repaired) {
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
  }
  RepairedCopy copy(text, repaired);
  bool escaped = false;  // the previous byte was a backslash that opens an escape
  std::size_t i = 0;
  while (i < text.size()) {
    if (!escaped) {
      while (i < text.size() && IsPlainByte(static_cast<unsigned char>(text[i]))) {
        ++i;
      }
      if (i == text.size()) {
        break;
      }
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < kFirstPrintable) {
      copy.Replace(i, 1, " ");
      escaped = false;
      ++i;
      continue;
    }
    if (byte >= kFirstNonAscii) {
      std::size_t length = Utf8SequenceLength(text, i);
      if (length == 0) {
        copy.Replace(i, 1, kReplacementCharacter);
        length = 1;
      }
      escaped = false;
      i += length;
      continue;
    }
    if (byte == 'u' && escaped) {
      const UnicodeEscape escape = ClassifyUnicodeEscape(text, i);
      if (escape == UnicodeEscape::kSurrogatePair) {
        escaped = false;
        i += kEscapedPairBytes;
        continue;
      }
      if (escape == UnicodeEscape::kLoneSurrogate) {
        copy.Replace(i, kEscapeBytes, kReplacementEscape);
        escaped = false;
        i += kEscapeBytes;
        continue;
      }
    }
    escaped = byte == '\\' && !escaped;
    ++i;
  }
  return copy.Finish();
}

}  // namespace ostrel
