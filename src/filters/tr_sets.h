// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_TR_SETS_H_
#define OSTREL_FILTERS_TR_SETS_H_

#include <optional>
#include <string>
#include <string_view>

// The sets of tr's operands, as GNU tr (which reads bytes) expands them.
namespace ostrel::filters {

struct TrOperands {
  bool complement = false;
  bool delete_set = false;
  bool squeeze = false;
  std::string_view set1;
  std::optional<std::string_view> set2;
};

struct TrSets {
  std::string set1;  // as written, expanded; the complement is left to tr
  std::string set2;  // expanded, [c*] filled; not yet padded
};

// The sets that tr's options and operands give, or no value where GNU tr
// would reject them or where they hold what is not modelled.
std::optional<TrSets> ExpandTrSets(const TrOperands& operands);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_TR_SETS_H_
