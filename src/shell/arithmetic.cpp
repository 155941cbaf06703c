// SPDX-License-Identifier: Apache-2.0
#include "shell/arithmetic.h"

namespace ostrel::shell {

std::optional<std::int64_t> EvaluateArithmetic(std::string_view, ArithmeticVariables&) {
  return std::nullopt;
}

}  // namespace ostrel::shell
