// SPDX-License-Identifier: Apache-2.0
#include "shell/derived_words.h"

namespace ostrel::shell {

std::vector<std::string> DeriveWords(std::string_view) { return {}; }

}  // namespace ostrel::shell
