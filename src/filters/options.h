// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_OPTIONS_H_
#define OSTREL_FILTERS_OPTIONS_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Command words read as GNU getopt_long reads them: short options alone or
// bundled (-di), a short option's value attached or in the next word (-w76,
// -w 76), long options by any unambiguous prefix with their value after '='
// or in the next word, options and operands in any order, and "--" ending
// the options.
namespace ostrel::filters {

struct OptionRule {
  char short_name = 0;         // 0: long only
  std::string_view long_name;  // empty: short only
  bool takes_value = false;
  int id = 0;
};

// Calls `option` for each option found (its id and value) and `operand` for
// each operand; each returns false to reject the command. False when an
// option is unknown, ambiguous or lacks its value, or a callback rejects.
bool ScanOptions(std::span<const std::string> args, std::span<const OptionRule> rules,
                 const std::function<bool(int id, std::string_view value)>& option,
                 const std::function<bool(std::string_view operand)>& operand);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_OPTIONS_H_
