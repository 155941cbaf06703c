// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOOK_CLIENT_FAIL_OPEN_H_
#define OSTREL_HOOK_CLIENT_FAIL_OPEN_H_

#include <string_view>

namespace ostrel {

// Writes a whole line (its newline included) on standard error in a single
// write, so that it is never interleaved with another writer's output.
void WriteErrorLine(std::string_view line);

// The one line of a run that lets the tool call through: which stage failed
// and the reason (check::FailOpenLine).
void ReportFailOpen(std::string_view stage, std::string_view detail);

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_FAIL_OPEN_H_
