// SPDX-License-Identifier: Apache-2.0
#include "shell/expand.h"

namespace ostrel::shell {

std::vector<ExpandedCommand> ExpandScript(std::string_view) { return {}; }

}  // namespace ostrel::shell
