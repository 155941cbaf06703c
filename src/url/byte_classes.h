// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_BYTE_CLASSES_H_
#define OSTREL_URL_BYTE_CLASSES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/ascii.h"
#include "url/domain_tables.h"

namespace ostrel {

// What a byte can be to the URL scanners, one bit each; a byte may be several.
enum ByteClass : std::uint8_t {
  kTerminatorByte = 1 << 0,    // ends URL text
  kHostByte = 1 << 1,          // may stand in a host (or port) as written
  kTokenBreakByte = 1 << 2,    // separates shell-like tokens
  kLineBreakByte = 1 << 3,     // line break or tab: passed over inside wrapped URLs
  kTrailingByte = 1 << 4,      // punctuation that may follow a URL in prose
  kUserinfoStopByte = 1 << 5,  // ends the part that may hold a user name
};

inline constexpr std::size_t kByteValues = 256;

// The classes of every byte value.
inline constexpr std::array<std::uint8_t, kByteValues> kByteClasses = [] {
  constexpr std::string_view kWhitespace = " \t\n\v\f\r";
  constexpr std::string_view kLineBreaks = "\t\n\r";
  constexpr std::string_view kTerminators = "\"'),;<>\\]`}";
  constexpr std::string_view kTokenSeparators = "!#$&()*=?[]{|}";
  constexpr std::string_view kHostPunctuation = "%-.:_~";
  constexpr std::string_view kUserinfoStops = "\"#/?";
  std::array<std::uint8_t, kByteValues> classes{};
  const auto mark = [&](std::string_view bytes, std::uint8_t bits) {
    for (const char c : bytes) classes[static_cast<unsigned char>(c)] |= bits;
  };
  mark(kWhitespace, kTerminatorByte | kTokenBreakByte | kUserinfoStopByte);
  mark(kLineBreaks, kLineBreakByte);
  mark(kTerminators, kTerminatorByte | kTokenBreakByte);
  mark(kTokenSeparators, kTokenBreakByte);
  mark(kTrailingPunctuation, kTrailingByte);
  mark(kUserinfoStops, kUserinfoStopByte);
  mark(kHostPunctuation, kHostByte);
  // Letters, digits and every byte of a multi-byte character may stand in a host.
  for (std::size_t c = 0; c < kByteValues; ++c) {
    const char byte = static_cast<char>(c);
    if (ascii::IsLetterOrDigit(byte) || !ascii::IsAscii(byte)) classes[c] |= kHostByte;
  }
  return classes;
}();

inline bool InClass(char c, ByteClass bit) {
  return (kByteClasses[static_cast<unsigned char>(c)] & bit) != 0;
}

inline bool IsLineBreak(char c) { return InClass(c, kLineBreakByte); }

}  // namespace ostrel

#endif  // OSTREL_URL_BYTE_CLASSES_H_
