// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_ESCAPES_H_
#define OSTREL_FILTERS_ESCAPES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The backslash escapes of bash's echo -e, of printf's format and of
// printf's %b argument, which differ in small ways: which octal forms they
// take, whether \c stops the output, whether \' \" \? lose their backslash.
namespace ostrel::filters {

enum class EscapeStyle : std::uint8_t {
  kEcho,            // echo -e: \0NNN octal only, \c stops
  kPrintfFormat,    // printf's format: \NNN octal, \' \" \? unescaped, \c kept
  kPrintfArgument,  // %b: \NNN and \0NNN octal, \c stops
};

struct Escape {
  // The bytes after the backslash that the escape takes; 0 when the
  // backslash stands for itself and the byte after it is read as text.
  std::size_t consumed = 0;
  std::string bytes;  // what it stands for
  bool stop = false;  // \c: no more output at all
};

// The escape whose text starts just after a backslash (`rest` may be empty).
Escape ReadEscape(std::string_view rest, EscapeStyle style);

// The bytes bash writes for the character `value` of a \u or \U escape in a
// UTF-8 locale: UTF-8's encoding extended to 31 bits, surrogates included.
std::string BashUtf8(std::uint32_t value);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_ESCAPES_H_
