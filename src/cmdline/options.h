// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_OPTIONS_H_
#define OSTREL_CMDLINE_OPTIONS_H_

#include <array>
#include <string_view>

// The names on the hook's command line, and the usage lines that show them.
namespace ostrel::cmdline {

// The hook's program name: what its usage line shows and how the set-up tool
// recognises a command line that runs it.
inline constexpr std::string_view kHookProgram = "qz-ostrel-hook";

// The other programs' names, as their usage lines and --version show them.
inline constexpr std::string_view kDryRunProgram = "qz-ostrel-urls";
inline constexpr std::string_view kSetupProgram = "qz-ostrel-setup";

// The options the hook reads; each takes one value.
inline constexpr std::string_view kAgentOption = "--agent";
inline constexpr std::string_view kEndpointOption = "--endpoint";
inline constexpr std::string_view kEndpointHexOption = "--endpoint-hex";
inline constexpr std::array<std::string_view, 3> kHookOptions = {kAgentOption, kEndpointOption,
                                                                 kEndpointHexOption};

// The command lines the hook and qz-ostrel-urls accept, as their usage lines
// and man pages show them.
inline constexpr std::string_view kHookSynopsis =
    "qz-ostrel-hook --agent <id> (--endpoint <socket-path> | --endpoint-hex <hex of it>)";
inline constexpr std::string_view kDryRunSynopsis =
    "qz-ostrel-urls --agent <id> [--endpoint <socket-path> | --endpoint-hex <hex of it>] < "
    "event.json";

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_OPTIONS_H_
