// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_PROCESS_RUNNER_H_
#define OSTREL_TESTS_PROCESS_RUNNER_H_

// The tests run programs with the project's own runner (src/process/).

#include "process/run_process.h"

namespace ostrel::testing {

using process::ProcessOptions;
using process::ProcessResult;
using process::RunProcess;

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_PROCESS_RUNNER_H_
