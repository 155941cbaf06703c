// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOOK_CLIENT_ARGUMENTS_H_
#define OSTREL_HOOK_CLIENT_ARGUMENTS_H_

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// The hook's command line, as read by the hook and by qz-ostrel-urls.
struct Arguments {
  std::string agent;  // the host id; empty when not given
  // The socket path of the protection agent: no value when no endpoint option
  // is given, empty when --endpoint-hex is not valid hex.
  std::optional<std::string> endpoint;
};

// The options the hook reads; each takes one value.
inline constexpr std::string_view kAgentOption = "--agent";
inline constexpr std::string_view kEndpointOption = "--endpoint";
inline constexpr std::string_view kEndpointHexOption = "--endpoint-hex";
inline constexpr std::array<std::string_view, 3> kHookOptions = {kAgentOption, kEndpointOption,
                                                                 kEndpointHexOption};

// Reads the words after the program's name as name/value pairs, left to
// right: `--agent`, `--endpoint` and `--endpoint-hex` set their value, the
// last one given wins, and any other pair, or a lone last word, is skipped.
Arguments ParseArguments(std::span<const std::string_view> words);

// The arguments of a program's command line, its name left out.
Arguments ParseCommandLine(int argc, char** argv);

// Whether the hook can run with these arguments: an id and a socket path.
bool IsComplete(const Arguments& arguments);

}  // namespace ostrel

#endif  // OSTREL_HOOK_CLIENT_ARGUMENTS_H_
