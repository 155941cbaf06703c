// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_TEXT_DIFF_H_
#define OSTREL_SETUP_TEXT_DIFF_H_

#include <string>
#include <string_view>

namespace ostrel::setup {

// A whole-file, line-by-line comparison in the style of a unified diff: a
// "--- before" and a "+++ after" header, then every line of both texts,
// marked " " when kept, "-" when dropped and "+" when added.
std::string LineDiff(std::string_view before, std::string_view after, std::string_view before_label,
                     std::string_view after_label);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_TEXT_DIFF_H_
