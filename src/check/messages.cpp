// SPDX-License-Identifier: Apache-2.0
#include "check/messages.h"

namespace ostrel::check {
namespace {

constexpr std::string_view kFailOpenMiddle = " failed, allowing the tool call: ";

}  // namespace

std::string ErrorLine(std::string_view text) {
  std::string line;
  line.reserve(kMessagePrefix.size() + text.size() + 1);
  line.append(kMessagePrefix).append(text).push_back('\n');
  return line;
}

std::string FailOpenLine(std::string_view stage, std::string_view detail) {
  std::string line;
  line.reserve(kMessagePrefix.size() + stage.size() + kFailOpenMiddle.size() + detail.size() + 1);
  line.append(kMessagePrefix).append(stage).append(kFailOpenMiddle).append(detail).push_back('\n');
  return line;
}

}  // namespace ostrel::check
