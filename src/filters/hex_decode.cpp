// SPDX-License-Identifier: Apache-2.0
// xxd -r and xxd -r -p, read as xxd (2022) reads them, byte by byte. Plain
// hex (-p) is pairs of hex digits with blanks and line breaks left out; a
// dump (-r) is lines of an offset, a colon, up to 16 bytes in hex and a
// text column. A byte that is no hex digit drops a pending half byte, and
// three in a row skip the rest of their line. An offset past what was
// written is reached with NUL bytes; one before it stops xxd.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "filters/decoders.h"
#include "text/ascii.h"

namespace ostrel::filters {
namespace {

// The bytes a dump line holds, past which its text column is skipped.
constexpr std::uint64_t kDumpColumns = 16;
constexpr std::string_view kPlainSkipped = " \n\t";

int Nibble(char c) {
  const std::optional<unsigned> value = ascii::HexDigitValue(c);
  return value ? static_cast<int>(*value) : -1;
}

void Decode(std::string_view input, bool plain, BoundedOutput& out) {
  int n1 = -1;
  int n2 = 0;
  bool ignore_garbage = true;
  std::uint64_t columns = kDumpColumns;  // bytes of the line so far; at the
  std::uint64_t want = 0;                // bound, the offset is being read
  std::uint64_t have = 0;
  std::size_t i = 0;
  auto skip_line = [&input, &i] {
    while (i < input.size() && input[i] != '\n') ++i;
    return i < input.size();  // on the line break
  };
  for (; i < input.size(); ++i) {
    const char c = input[i];
    if (c == '\r') continue;
    if (plain && kPlainSkipped.find(c) != std::string_view::npos) continue;
    const int n3 = n2;
    n2 = n1;
    n1 = Nibble(c);
    if (n1 == -1 && ignore_garbage) continue;
    ignore_garbage = false;
    if (!plain && columns >= kDumpColumns) {
      if (n1 < 0) {
        columns = 0;
        continue;
      }
      want = (want << 4) | static_cast<unsigned>(n1);
      continue;
    }
    if (want != have) {
      if (static_cast<std::int64_t>(want) < static_cast<std::int64_t>(have)) return;
      for (; have < want; ++have) {
        if (!out.Put('\0')) return;
      }
    }
    bool at_newline = c == '\n';
    if (n2 >= 0 && n1 >= 0) {
      if (!out.Put(static_cast<char>((n2 << 4) | n1))) return;
      ++have;
      ++want;
      n1 = -1;
      if (!plain && ++columns >= kDumpColumns) {
        if (!skip_line()) return;
        at_newline = true;
      }
    } else if (n1 < 0 && n2 < 0 && n3 < 0) {
      if (!plain) want = 0;
      if (!skip_line()) return;
      at_newline = true;
    }
    if (at_newline) {
      if (!plain) want = 0;
      columns = kDumpColumns;
      ignore_garbage = true;
    }
  }
}

}  // namespace

void DecodePlainHex(std::string_view input, BoundedOutput& out) { Decode(input, true, out); }

void DecodeHexDump(std::string_view input, BoundedOutput& out) { Decode(input, false, out); }

}  // namespace ostrel::filters
