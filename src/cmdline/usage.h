// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_USAGE_H_
#define OSTREL_CMDLINE_USAGE_H_

#include <string>
#include <string_view>

namespace ostrel::cmdline {

// "usage: ", the synopsis (kHookSynopsis or kDryRunSynopsis) and a newline.
std::string UsageLine(std::string_view synopsis);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_USAGE_H_
