// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_QUOTE_H_
#define OSTREL_SHELL_QUOTE_H_

#include <string>
#include <string_view>

namespace ostrel::shell {

// The text in single quotes, each quote in it written '\'': one word that
// every POSIX shell reads back as the text, as bash's ${v@Q} writes it.
std::string SingleQuote(std::string_view text);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_QUOTE_H_
