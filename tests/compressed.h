// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_COMPRESSED_H_
#define OSTREL_TESTS_COMPRESSED_H_

#include <bzlib.h>
#include <zlib.h>

#include <cstddef>
#include <string>
#include <string_view>

// Inputs made with the real compressors and a base64 encoder, for the tests
// and benchmarks of what the filters decode: gzip members, bzip2 streams
// and bombs of either.
namespace ostrel::test_inputs {

// One gzip member of the bytes, at the best compression.
inline std::string Gzip(std::string_view bytes) {
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // a gzip header and trailer
  constexpr int kMemoryLevel = 9;
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemoryLevel,
               Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// One bzip2 stream of the bytes, in blocks of 900 kB.
inline std::string Bzip2(std::string_view bytes) {
  constexpr int kBlockSize = 9;
  // libbz2's bound on its output: 1 % more than the input, and 600 bytes.
  auto size = static_cast<unsigned int>(bytes.size() + bytes.size() / 100 + 600);
  std::string out(size, '\0');
  BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(bytes.data()),
                           static_cast<unsigned int>(bytes.size()), kBlockSize, 0, 0);
  out.resize(size);
  return out;
}

// The bytes in base64, padded, on one line.
inline std::string Base64(std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(value >> 18) & 63];
    out += kAlphabet[(value >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(value >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[value & 63] : '=';
  }
  return out;
}

}  // namespace ostrel::test_inputs

#endif  // OSTREL_TESTS_COMPRESSED_H_
