// SPDX-License-Identifier: Apache-2.0
#include "shell/lexer.h"

namespace ostrel::shell {

Script Lex(std::string_view) { return {}; }

}  // namespace ostrel::shell
