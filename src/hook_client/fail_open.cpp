// SPDX-License-Identifier: Apache-2.0
#include "hook_client/fail_open.h"

#include <iostream>

#include "check/messages.h"

namespace ostrel {

void WriteErrorLine(std::string_view line) {
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::cerr.flush();
}

void ReportFailOpen(std::string_view stage, std::string_view detail) {
  WriteErrorLine(check::FailOpenLine(stage, detail));
}

}  // namespace ostrel
