// SPDX-License-Identifier: Apache-2.0
// rev (util-linux 2.38) in a UTF-8 locale. rev reads each line with fgetws
// into a buffer of wide characters, reverses the characters before the
// first NUL (less a last line break) in place, and prints the buffer up to
// its first NUL. A line whose text a NUL ends is read on into by the next
// line, written over the NUL. A byte sequence that is no character makes
// fgetws fail: on a line of its own that ends the output; on a line read
// into another, what fgetws converted before it stays in the buffer, with
// no NUL after it, over what the buffer held before, and is printed. This
// reads the same buffer the same way.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "filters/decoders.h"
#include "filters/wide_characters.h"

namespace ostrel::filters {
namespace {

// Whether `text` is the start of a character that the input's end cut
// short: a lead byte and fewer continuation bytes than it needs. fgetws
// takes that for the end of its input.
bool CutShortCharacter(std::string_view text) {
  constexpr unsigned char kLowestLead = 0xc2;
  constexpr unsigned char kPastLastLead = 0xfe;
  constexpr std::array<unsigned char, 5> kLongerLeads = {0xe0, 0xf0, 0xf8, 0xfc, kPastLastLead};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < kLowestLead || lead >= kPastLastLead) return false;
  std::size_t needed = 2;
  while (lead >= kLongerLeads[needed - 2]) ++needed;
  if (text.size() >= needed) return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; });
}

// A wide character of the buffer: its bytes in the input; empty for the
// NUL that fgetws writes after what it read.
using Character = std::string_view;

bool EndsText(Character c) { return c.empty() || c == std::string_view("\0", 1); }

enum class Read : std::uint8_t { kRead, kFailed, kEnd };

class WideLineReader {
 public:
  explicit WideLineReader(std::string_view input) : input_(input) {}

  bool AtEnd() const { return at_end_; }

  // fgetws into the buffer from `offset` on.
  Read ReadInto(std::vector<Character>& buffer, std::size_t offset) {
    if (position_ >= input_.size()) {
      at_end_ = true;
      return Read::kEnd;
    }
    std::size_t written = offset;
    auto put = [&buffer, &written](Character c) {
      if (written >= buffer.size()) buffer.resize(written + 1);
      buffer[written++] = c;
    };
    while (position_ < input_.size()) {
      const std::string_view rest = input_.substr(position_);
      const std::size_t length = ReadWideCharacter(rest).length;
      if (length == 0) {
        if (!CutShortCharacter(rest)) return Read::kFailed;
        position_ = input_.size();
        break;
      }
      put(rest.substr(0, length));
      position_ += length;
      if (rest[0] == '\n') {
        put({});
        return Read::kRead;
      }
    }
    at_end_ = true;
    if (written == offset) return Read::kEnd;
    put({});
    return Read::kRead;
  }

 private:
  std::string_view input_;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

std::size_t TextLength(const std::vector<Character>& buffer) {
  return static_cast<std::size_t>(std::find_if(buffer.begin(), buffer.end(), EndsText) -
                                  buffer.begin());
}

}  // namespace

void ReverseLines(std::string_view input, BoundedOutput& out) {
  WideLineReader reader(input);
  std::vector<Character> buffer;
  while (reader.ReadInto(buffer, 0) == Read::kRead) {
    std::size_t length = TextLength(buffer);
    bool failed = false;
    while (length > 0 && buffer[length - 1] != "\n" && !reader.AtEnd()) {
      const Read read = reader.ReadInto(buffer, length);
      if (read != Read::kRead) {
        failed = read == Read::kFailed;
        break;
      }
      length = TextLength(buffer);
    }
    if (length > 0 && buffer[length - 1] == "\n") --length;
    std::reverse(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t k = 0; k < buffer.size() && !EndsText(buffer[k]); ++k) {
      if (!out.Put(buffer[k])) return;
    }
    if (failed) return;
  }
}

}  // namespace ostrel::filters
