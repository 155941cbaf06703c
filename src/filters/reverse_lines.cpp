// SPDX-License-Identifier: Apache-2.0
// rev (util-linux) in a UTF-8 locale: each line's characters in reverse
// order, its line break kept at the end. rev reads wide characters: a line
// that holds a byte sequence that is no character ends the output before
// it, and a NUL ends a line's text, the next line's being read in its
// place.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "filters/decoders.h"
#include "filters/wide_characters.h"

namespace ostrel::filters {
namespace {

bool AllCharacters(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = ReadWideCharacter(line.substr(i)).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The lines as rev reads them, one at a time, with or without their break.
class LineReader {
 public:
  explicit LineReader(std::string_view input) : input_(input) {}

  bool AtEnd() const { return position_ >= input_.size(); }
  // The last line read ended the input without a line break.
  bool HitEnd() const { return hit_end_; }

  // False when the line holds no characters' bytes (a read error for rev).
  bool Next(std::string_view& line) {
    const std::size_t end = input_.find('\n', position_);
    const std::size_t stop = end == std::string_view::npos ? input_.size() : end + 1;
    line = input_.substr(position_, stop - position_);
    hit_end_ = end == std::string_view::npos;
    position_ = stop;
    return AllCharacters(line);
  }

 private:
  std::string_view input_;
  std::size_t position_ = 0;
  bool hit_end_ = false;
};

std::string_view BeforeNul(std::string_view line) { return line.substr(0, line.find('\0')); }

void PutReversed(std::string_view text, BoundedOutput& out, bool& more) {
  const bool newline = !text.empty() && text.back() == '\n';
  if (newline) text.remove_suffix(1);
  std::string reversed(text.size(), '\0');
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = ReadWideCharacter(text.substr(i)).length;
    std::copy_n(text.data() + i, length, reversed.end() - static_cast<std::ptrdiff_t>(i + length));
    i += length;
  }
  if (newline) reversed += '\n';
  more = out.Put(reversed);
}

}  // namespace

void ReverseLines(std::string_view input, BoundedOutput& out) {
  LineReader reader(input);
  std::string_view line;
  bool more = true;
  while (more && !reader.AtEnd()) {
    if (!reader.Next(line)) return;
    std::string text(BeforeNul(line));
    bool failed = false;
    while (!text.empty() && text.back() != '\n' && !reader.HitEnd() && !reader.AtEnd()) {
      if (!reader.Next(line)) {
        failed = true;
        break;
      }
      text += BeforeNul(line);
    }
    PutReversed(text, out, more);
    if (failed) return;
  }
}

}  // namespace ostrel::filters
