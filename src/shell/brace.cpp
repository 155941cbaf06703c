// SPDX-License-Identifier: Apache-2.0
#include "shell/brace.h"

namespace ostrel::shell {

std::vector<Word> ExpandBraces(const Word& word) { return {word}; }

}  // namespace ostrel::shell
