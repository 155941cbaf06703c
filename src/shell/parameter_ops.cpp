// SPDX-License-Identifier: Apache-2.0
#include "shell/parameter_ops.h"

namespace ostrel::shell {

bool GlobMatches(std::string_view, std::string_view) { return false; }

std::optional<std::string> RemovePattern(std::string_view, std::string_view, ParameterOp) {
  return std::nullopt;
}

std::optional<std::string> ReplacePattern(std::string_view, std::string_view, std::string_view,
                                          ParameterOp) {
  return std::nullopt;
}

std::optional<std::string> ChangeCase(std::string_view, std::string_view, ParameterOp) {
  return std::nullopt;
}

std::optional<std::string> Substring(std::string_view, std::int64_t, std::optional<std::int64_t>) {
  return std::nullopt;
}

}  // namespace ostrel::shell
