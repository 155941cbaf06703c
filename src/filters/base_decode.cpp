// SPDX-License-Identifier: Apache-2.0
// base64 -d and base32 -d as GNU coreutils decode: the input read in blocks,
// each decoded by whole quanta with line breaks skipped, a quantum split by
// a line break or a block's end carried over; at the first quantum that does
// not decode, the bytes decoded so far (that quantum's leading ones among
// them) are written and decoding stops.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "filters/decoders.h"

namespace ostrel::filters {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase32Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
// The encoded bytes that base64 and base32 read at a time.
constexpr std::size_t kBase64Block = 4096;
constexpr std::size_t kBase32Block = 8192;

constexpr std::array<signed char, 256> ValuesOf(std::string_view alphabet) {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (std::size_t k = 0; k < alphabet.size(); ++k) {
    values[static_cast<unsigned char>(alphabet[k])] = static_cast<signed char>(k);
  }
  return values;
}
constexpr std::array<signed char, 256> kBase64Values = ValuesOf(kBase64Alphabet);
constexpr std::array<signed char, 256> kBase32Values = ValuesOf(kBase32Alphabet);

struct Base64 {
  static constexpr std::size_t kQuantum = 4;
  static constexpr std::size_t kBlock = kBase64Block;
  static int Value(char c) { return kBase64Values[static_cast<unsigned char>(c)]; }
  static bool Is(char c) { return Value(c) >= 0; }

  // One quantum; `length` is what is left of the text it starts, which
  // padding must end. On failure the bytes already made stay in `out`.
  static bool Quantum(const char* in, std::size_t length, std::string& out) {
    if (length < 2 || !Is(in[0]) || !Is(in[1])) return false;
    out += static_cast<char>((Value(in[0]) << 2) | (Value(in[1]) >> 4));
    if (length == 2) return false;
    if (in[2] == '=') return length == 4 && in[3] == '=';
    if (!Is(in[2])) return false;
    out += static_cast<char>(((Value(in[1]) << 4) & 0xf0) | (Value(in[2]) >> 2));
    if (length == 3) return false;
    if (in[3] == '=') return length == 4;
    if (!Is(in[3])) return false;
    out += static_cast<char>(((Value(in[2]) << 6) & 0xc0) | Value(in[3]));
    return true;
  }
};

struct Base32 {
  static constexpr std::size_t kQuantum = 8;
  static constexpr std::size_t kBlock = kBase32Block;
  static int Value(char c) { return kBase32Values[static_cast<unsigned char>(c)]; }
  static bool Is(char c) { return Value(c) >= 0; }

  static bool Padded(const char* in, std::size_t from) {
    for (std::size_t k = from; k < kQuantum; ++k) {
      if (in[k] != '=') return false;
    }
    return true;
  }

  static bool Quantum(const char* in, std::size_t length, std::string& out) {
    if (length < kQuantum || !Is(in[0]) || !Is(in[1])) return false;
    auto put = [&out](int value) { out += static_cast<char>(value); };
    put((Value(in[0]) << 3) | (Value(in[1]) >> 2));
    if (in[2] == '=') return Padded(in, 3);
    if (!Is(in[2]) || !Is(in[3])) return false;
    put((Value(in[1]) << 6) | (Value(in[2]) << 1) | (Value(in[3]) >> 4));
    if (in[4] == '=') return Padded(in, 5);
    if (!Is(in[4])) return false;
    put((Value(in[3]) << 4) | (Value(in[4]) >> 1));
    if (in[5] == '=') return Padded(in, 6);
    if (!Is(in[5]) || !Is(in[6])) return false;
    put((Value(in[4]) << 7) | (Value(in[5]) << 2) | (Value(in[6]) >> 3));
    if (in[7] == '=') return true;
    if (!Is(in[7])) return false;
    put((Value(in[6]) << 5) | Value(in[7]));
    return true;
  }
};

// A quantum split across calls, and how much of it is held.
template <typename Code>
struct Context {
  std::size_t held = 0;
  std::array<char, Code::kQuantum> buffer{};

  // The next quantum's bytes with line breaks left out: in place when they
  // are whole and unbroken, else gathered into the buffer. `length` is set
  // to how many there are.
  const char* Next(const char*& in, const char* end, std::size_t& length) {
    if (held == Code::kQuantum) held = 0;
    if (held == 0 && static_cast<std::size_t>(end - in) >= Code::kQuantum &&
        std::string_view(in, Code::kQuantum).find('\n') == std::string_view::npos) {
      const char* start = in;
      in += Code::kQuantum;
      length = Code::kQuantum;
      return start;
    }
    while (in < end) {
      const char c = *in++;
      if (c == '\n') continue;
      buffer[held++] = c;
      if (held == Code::kQuantum) break;
    }
    length = held;
    return buffer.data();
  }
};

// One block, or with no bytes the flush at the end of the input. False when
// a quantum did not decode.
template <typename Code>
bool DecodeBlock(Context<Code>& context, std::string_view block, std::string& out) {
  const char* in = block.data();
  std::size_t length = block.size();
  const bool whole_quanta_first = context.held == 0 && !block.empty();
  const bool flush = block.empty();
  while (true) {
    std::size_t saved = out.size();
    if (whole_quanta_first) {
      while (true) {
        saved = out.size();
        if (!Code::Quantum(in, length, out)) break;
        in += Code::kQuantum;
        length -= Code::kQuantum;
      }
    }
    if (length == 0 && !flush) return true;
    if (length > 0 && *in == '\n') {
      ++in;
      --length;
      continue;
    }
    out.resize(saved);
    const char* end = in + length;
    const char* quantum = context.Next(in, end, length);
    if (length == 0 || (length < Code::kQuantum && !flush)) return true;
    if (!Code::Quantum(quantum, length, out)) return false;
    length = static_cast<std::size_t>(end - in);
  }
}

template <typename Code>
void Decode(std::string_view input, bool ignore_garbage, BoundedOutput& out) {
  std::string kept;
  if (ignore_garbage) {
    for (const char c : input) {
      if (Code::Is(c) || c == '=') kept += c;
    }
    input = kept;
  }
  Context<Code> context;
  std::string decoded;
  for (std::size_t start = 0;; start += Code::kBlock) {
    const std::string_view block = input.substr(std::min(start, input.size()), Code::kBlock);
    const bool last = block.size() < Code::kBlock;
    decoded.clear();
    bool ok = DecodeBlock(context, block, decoded);
    if (ok && last && context.held != 0) ok = DecodeBlock(context, {}, decoded);
    if (!out.Put(decoded) || !ok || last) return;
  }
}

}  // namespace

void DecodeBase64(std::string_view input, bool ignore_garbage, BoundedOutput& out) {
  Decode<Base64>(input, ignore_garbage, out);
}

void DecodeBase32(std::string_view input, bool ignore_garbage, BoundedOutput& out) {
  Decode<Base32>(input, ignore_garbage, out);
}

}  // namespace ostrel::filters
