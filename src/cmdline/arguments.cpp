// SPDX-License-Identifier: Apache-2.0
#include "cmdline/arguments.h"

#include <cstddef>
#include <vector>

#include "cmdline/hex.h"
#include "cmdline/options.h"

namespace ostrel::cmdline {

Arguments ParseArguments(std::span<const std::string_view> words) {
  Arguments arguments;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    const std::string_view name = words[i];
    const std::string_view value = words[i + 1];
    if (name == kAgentOption) {
      arguments.agent = value;
    } else if (name == kEndpointOption) {
      arguments.endpoint = std::string(value);
    } else if (name == kEndpointHexOption) {
      arguments.endpoint = HexDecode(value).value_or(std::string());
    }
  }
  return arguments;
}

Arguments ParseCommandLine(int argc, char** argv) {
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) {
    words.emplace_back(argv[i]);
  }
  return ParseArguments(words);
}

bool IsComplete(const Arguments& arguments) {
  return !arguments.agent.empty() && arguments.endpoint && !arguments.endpoint->empty();
}

}  // namespace ostrel::cmdline
