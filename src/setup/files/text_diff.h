// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_TEXT_DIFF_H_
#define OSTREL_SETUP_FILES_TEXT_DIFF_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::setup {

// Lines of unchanged text shown around a change.
inline constexpr std::size_t kDiffContext = 3;

// A unified diff of two texts whose changes lie in one region, as the
// set-up program's edits do: the lines both texts begin and end with are
// trimmed, and what lies between is one hunk of removed and added lines with
// kDiffContext lines around it. Time grows linearly with the texts; only the
// hunk's lines are held apart from them. Nothing but the two header lines
// when the texts are equal.
std::string LineDiff(std::string_view before, std::string_view after, std::string_view before_label,
                     std::string_view after_label);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_TEXT_DIFF_H_
