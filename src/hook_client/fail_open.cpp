// SPDX-License-Identifier: Apache-2.0
#include "hook_client/fail_open.h"

#include <iostream>
#include <string>

namespace ostrel {
namespace {

constexpr std::string_view kFailOpenMiddle = " failed, allowing the tool call: ";

}  // namespace

void WriteErrorLine(std::string_view text) {
  std::string line;
  line.reserve(kMessagePrefix.size() + text.size() + 1);
  line.append(kMessagePrefix).append(text).push_back('\n');
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::cerr.flush();
}

void ReportFailOpen(std::string_view stage, std::string_view detail) {
  std::string text;
  text.append(stage).append(kFailOpenMiddle).append(detail);
  WriteErrorLine(text);
}

}  // namespace ostrel
