// SPDX-License-Identifier: Apache-2.0
// ApplyFilter: the filter's kind picks the function that computes it.
#include <cstddef>
#include <string_view>
#include <utility>

#include "filters/bounded_output.h"
#include "filters/decoders.h"
#include "filters/filter.h"

namespace ostrel::filters {

FilterOutput ApplyFilter(const Filter& filter, std::string_view input, std::size_t max_bytes) {
  BoundedOutput out(max_bytes);
  switch (filter.kind) {
    case FilterKind::kCat:
      out.Put(input);
      break;
    case FilterKind::kBase64Decode:
      DecodeBase64(input, filter.ignore_garbage, out);
      break;
    case FilterKind::kBase32Decode:
      DecodeBase32(input, filter.ignore_garbage, out);
      break;
    case FilterKind::kHexPlainDecode:
      DecodePlainHex(input, out);
      break;
    case FilterKind::kHexDumpDecode:
      DecodeHexDump(input, out);
      break;
    case FilterKind::kReverseLines:
      ReverseLines(input, out);
      break;
    case FilterKind::kTranslate:
      Translate(filter, input, out);
      break;
    case FilterKind::kCutCharacters:
      CutCharacters(filter, input, out);
      break;
    case FilterKind::kHead:
      Head(filter, input, out);
      break;
    case FilterKind::kTail:
      Tail(filter, input, out);
      break;
    case FilterKind::kGunzip:
      Gunzip(input, filter.force, out);
      break;
    case FilterKind::kBunzip2:
      Bunzip2(input, out);
      break;
  }
  return std::move(out).Take();
}

}  // namespace ostrel::filters
