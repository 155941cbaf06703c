// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_DECODERS_H_
#define OSTREL_FILTERS_DECODERS_H_

#include <string_view>

#include "filters/bounded_output.h"
#include "filters/filter.h"

// The filters by kind, each writing what its program writes into a bounded
// output. ApplyFilter picks one.
namespace ostrel::filters {

void DecodeBase64(std::string_view input, bool ignore_garbage, BoundedOutput& out);
void DecodeBase32(std::string_view input, bool ignore_garbage, BoundedOutput& out);
void DecodePlainHex(std::string_view input, BoundedOutput& out);
void DecodeHexDump(std::string_view input, BoundedOutput& out);
void ReverseLines(std::string_view input, BoundedOutput& out);
void Translate(const Filter& filter, std::string_view input, BoundedOutput& out);
void CutCharacters(const Filter& filter, std::string_view input, BoundedOutput& out);
void Head(const Filter& filter, std::string_view input, BoundedOutput& out);
void Tail(const Filter& filter, std::string_view input, BoundedOutput& out);
void Gunzip(std::string_view input, bool force, BoundedOutput& out);
void Bunzip2(std::string_view input, BoundedOutput& out);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_DECODERS_H_
