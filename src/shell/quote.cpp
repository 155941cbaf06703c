// SPDX-License-Identifier: Apache-2.0
#include "shell/quote.h"

namespace ostrel::shell {

std::string SingleQuote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

}  // namespace ostrel::shell
