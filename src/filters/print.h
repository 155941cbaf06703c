// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_FILTERS_PRINT_H_
#define OSTREL_FILTERS_PRINT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What bash's builtin echo and printf write for known arguments.
namespace ostrel::filters {

// bash's echo (xpg_echo off) given `args`, the words after "echo": the
// leading -n, -e, -E options (and their combinations such as -ne) as bash
// reads them, then the words joined by blanks.
std::string EchoOutput(const std::vector<std::string>& args);

// bash's printf given `args`, the words after "printf": the format (with
// %s %b %c %d %i %o %u %x %X %q %Q and %%, flags, widths and precisions,
// including * ones, and the \ escapes of the format and of %b, \x, octal,
// \u and \U among them), used again while arguments are left, as bash does.
// At most `max_bytes` of output. No value where the output is not known:
// -v, a conversion modelled nowhere here (the floating ones, %(…)T), or
// more than `max_bytes` of output.
std::optional<std::string> PrintfOutput(const std::vector<std::string>& args,
                                        std::size_t max_bytes);

}  // namespace ostrel::filters

#endif  // OSTREL_FILTERS_PRINT_H_
