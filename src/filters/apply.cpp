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
    case FilterKind::kReverseLines:
      ReverseLines(input, out);
      break;
    default:
      break;
  }
  return std::move(out).Take();
}

}  // namespace ostrel::filters
