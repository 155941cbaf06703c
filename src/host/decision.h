// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOST_DECISION_H_
#define OSTREL_HOST_DECISION_H_

#include <string>
#include <string_view>

namespace ostrel {

// The deny decisions the hosts read, each as compact JSON text without a
// newline, carrying `message` as the host shows it or gives it to the model.
// Text outside ASCII is written as escapes.

// Claude Code's shape, read by every host that follows it.
std::string ClaudeDecision(std::string_view message);
// Claude Code's shape and the flat pair, for Copilot in VS Code and the CLI.
std::string CopilotDecision(std::string_view message);
std::string CursorDecision(std::string_view message);
std::string GeminiDecision(std::string_view message);
std::string ClineDecision(std::string_view message);

}  // namespace ostrel

#endif  // OSTREL_HOST_DECISION_H_
