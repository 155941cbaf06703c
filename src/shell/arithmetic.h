// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_ARITHMETIC_H_
#define OSTREL_SHELL_ARITHMETIC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::shell {

// The variables an arithmetic expression reads and assigns.
class ArithmeticVariables {
 public:
  virtual ~ArithmeticVariables() = default;
  // The text value of `name` (of element `index` when one is given), "" when
  // it is known to be unset, no value when it is not known.
  virtual std::optional<std::string> Get(std::string_view name,
                                         std::optional<std::int64_t> index) = 0;
  // Records an assignment made by the expression (=, +=, ++ and the like).
  virtual void Set(std::string_view name, std::optional<std::int64_t> index,
                   std::int64_t value) = 0;
};

// Evaluates a bash arithmetic expression, given as the text left once its
// quotes and expansions are resolved, on 64-bit signed integers as bash does
// (wrapping on overflow). A variable's value is itself read as an expression,
// as bash does, to a bounded depth. No value when a variable is not known,
// on division by zero, on a syntax error, or past the bounds of the work.
std::optional<std::int64_t> EvaluateArithmetic(std::string_view expression,
                                               ArithmeticVariables& variables);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_ARITHMETIC_H_
