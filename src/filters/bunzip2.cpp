// SPDX-License-Identifier: Apache-2.0
// bzip2 -d (bzip2 1.0.8) on its standard input, through libbz2: each bzip2
// stream in turn, until the input ends or holds what is no stream (which
// bzip2 ignores). bzip2 reads its output 5000 bytes at a time and writes
// only whole reads: a stream found corrupt or cut short loses the read it
// was in. Streamed through a small buffer, so that nothing past the bound
// is ever held.
#include <bzlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/decoders.h"

namespace ostrel::filters {
namespace {

constexpr std::string_view kBzip2Magic = "BZh";
constexpr std::size_t kBzip2Read = 5000;

enum class Stream : std::uint8_t { kEnded, kStopped };

Stream DecompressStream(std::string_view input, std::size_t& used, BoundedOutput& out) {
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return Stream::kStopped;
  std::array<char, kBzip2Read> buffer{};
  std::size_t fed = 0;
  Stream result = Stream::kStopped;
  stream.next_out = buffer.data();
  stream.avail_out = static_cast<unsigned>(buffer.size());
  while (true) {
    if (stream.avail_in == 0 && fed < input.size()) {
      const std::size_t chunk = std::min<std::size_t>(input.size() - fed, UINT_MAX);
      // libbz2's input pointer is not const, but libbz2 only reads through it.
      stream.next_in = const_cast<char*>(input.data() + fed);
      stream.avail_in = static_cast<unsigned>(chunk);
      fed += chunk;
    }
    const int status = BZ2_bzDecompress(&stream);
    if (status != BZ_OK && status != BZ_STREAM_END) break;
    const bool cut_short =
        status == BZ_OK && stream.avail_in == 0 && fed == input.size() && stream.avail_out > 0;
    if (cut_short) break;
    const std::size_t pending = buffer.size() - stream.avail_out;
    if (status == BZ_STREAM_END || stream.avail_out == 0) {
      if (!out.Put(std::string_view(buffer.data(), pending))) break;
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<unsigned>(buffer.size());
    }
    if (status == BZ_STREAM_END) {
      used = fed - stream.avail_in;
      result = Stream::kEnded;
      break;
    }
  }
  BZ2_bzDecompressEnd(&stream);
  return result;
}

}  // namespace

void Bunzip2(std::string_view input, BoundedOutput& out) {
  while (input.starts_with(kBzip2Magic)) {
    std::size_t used = 0;
    if (DecompressStream(input, used, out) != Stream::kEnded || out.Full()) return;
    input.remove_prefix(used);
  }
}

}  // namespace ostrel::filters
