// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_SHELL_QUOTE_H_
#define OSTREL_FILTERS_SHELL_QUOTE_H_

#include <string>
#include <string_view>

namespace ostrel::filters {

// A word quoted as bash's printf %q quotes it in a UTF-8 locale: '' when
// empty; $'…' with C escapes when it holds a character that does not print
// (or bytes that are no character); else with a backslash before each byte
// the shell would read specially.
std::string BashQuoted(std::string_view word);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_SHELL_QUOTE_H_
