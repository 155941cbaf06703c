// SPDX-License-Identifier: Apache-2.0
// gzip -d (gzip 1.12) on its standard input, through zlib: each gzip member
// in turn, until the input ends or holds what is no member (gzip ignores
// that, or with -f copies it as it is). A member that is cut short or
// corrupt gives what was decoded before the fault. gzip's own decoder
// stops at a slightly different place in such a member (it reads ahead
// further at a cut, reads past a distance before the member's start, and
// loses the 32 KiB window it was writing at a corrupt code), so there the
// two agree on the bytes both give. Streamed through a small buffer, so
// that nothing past the bound is ever held.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

#include "filters/decoders.h"

namespace ostrel::filters {
namespace {

constexpr std::string_view kGzipMagic = "\x1f\x8b";
// The output buffer, as large as the window of the deflate format.
constexpr std::size_t kGzipWindow = 32768;
// zlib's window bits, plus 16 for the gzip wrapper alone.
constexpr int kGzipWindowBits = 15 + 16;
enum class Member : std::uint8_t { kEnded, kStopped };

// One member from `input`'s start: `used` is set to the bytes it took.
Member InflateMember(std::string_view input, std::size_t& used, BoundedOutput& out) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return Member::kStopped;
  std::array<unsigned char, kGzipWindow> window{};
  std::size_t fed = 0;
  Member result = Member::kStopped;
  stream.next_out = window.data();
  stream.avail_out = static_cast<uInt>(window.size());
  while (true) {
    if (stream.avail_in == 0 && fed < input.size()) {
      const std::size_t chunk = std::min<std::size_t>(input.size() - fed, UINT_MAX);
      // zlib's input pointer is not const, but zlib only reads through it.
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + fed));
      stream.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    const int status = inflate(&stream, Z_NO_FLUSH);
    const bool going_on = status == Z_OK;
    if (stream.avail_out == 0 || !going_on) {
      const std::size_t pending = window.size() - stream.avail_out;
      if (!out.Put(std::string_view(reinterpret_cast<const char*>(window.data()), pending))) break;
      stream.next_out = window.data();
      stream.avail_out = static_cast<uInt>(window.size());
    }
    if (status == Z_STREAM_END) {
      used = fed - stream.avail_in;
      result = Member::kEnded;
    }
    // Else cut short (no progress is left to make) or corrupt: what was
    // decoded before is given.
    if (!going_on) break;
  }
  inflateEnd(&stream);
  return result;
}

}  // namespace

void Gunzip(std::string_view input, bool force, BoundedOutput& out) {
  while (!input.empty()) {
    if (!input.starts_with(kGzipMagic)) {
      if (force) out.Put(input);
      return;
    }
    std::size_t used = 0;
    if (InflateMember(input, used, out) != Member::kEnded || out.Full()) return;
    input.remove_prefix(used);
  }
}

}  // namespace ostrel::filters
