#ifndef OSTREL_PROTOCOL_CHECKED_TOOLS_H_
#define OSTREL_PROTOCOL_CHECKED_TOOLS_H_

#include <array>
#include <string_view>

namespace ostrel::protocol {

// VS Code agent tools that can reach the web; inspected for the "copilot" host.
inline constexpr std::array<std::string_view, 5> kVsCodeCheckedTools = {
    "run_in_terminal", "send_to_terminal", "create_and_run_task", "fetch_webpage",
    "open_browser_page"};

}  // namespace ostrel::protocol

#endif  // OSTREL_PROTOCOL_CHECKED_TOOLS_H_
