// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_WIDE_CHARACTERS_H_
#define OSTREL_FILTERS_WIDE_CHARACTERS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Characters as the C library reads them in a UTF-8 locale (mbrtowc, the
// wide streams that rev reads): UTF-8's forms of up to six bytes, values to
// 31 bits, neither overlong forms nor surrogates.
namespace ostrel::filters {

struct WideCharacter {
  std::size_t length = 0;  // 0 when `text` starts with no character
  std::uint32_t value = 0;
};

constexpr WideCharacter ReadWideCharacter(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  // By length: the lowest lead byte, the bits the lead byte carries, the
  // least value (below it the form is overlong).
  struct Form {
    unsigned char lowest_lead;
    unsigned char value_mask;
    std::uint32_t least;
  };
  constexpr std::array<Form, 5> kForms = {{
      {0xc0, 0x1f, 0x80},
      {0xe0, 0x0f, 0x800},
      {0xf0, 0x07, 0x10000},
      {0xf8, 0x03, 0x200000},
      {0xfc, 0x01, 0x4000000},
  }};
  constexpr unsigned char kPastLastLead = 0xfe;
  if (lead < kForms[0].lowest_lead || lead >= kPastLastLead) return {};
  std::size_t form = 0;
  while (form + 1 < kForms.size() && lead >= kForms[form + 1].lowest_lead) ++form;
  const std::size_t length = form + 2;
  if (text.size() < length) return {};
  std::uint32_t value = lead & kForms[form].value_mask;
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if ((byte & 0xc0) != 0x80) return {};
    value = (value << 6) | (byte & 0x3f);
  }
  if (value < kForms[form].least || (value >= 0xd800 && value <= 0xdfff)) return {};
  return {length, value};
}

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_WIDE_CHARACTERS_H_
