// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_HOOK_COMMAND_H_
#define OSTREL_SETUP_HOOK_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::setup {

// The program name by which a registered command line is recognised as ours.
inline constexpr std::string_view kHookProgram = "qz-ostrel-hook";

// Whether the text is one shell word as it stands: only bytes that no shell
// splits, quotes, expands or globs.
bool IsShellSafe(std::string_view text);

// The text as one shell word: unchanged when it is safe, else in single quotes.
std::string ShellQuote(std::string_view text);

// Lower-case hex, two digits per byte.
std::string HexEncode(std::string_view bytes);

// The hook's command line for a host: the hook's path, --agent and the
// endpoint, given with --endpoint-hex when the path is not shell-safe.
std::string BuildHookCommand(std::string_view hook_path, std::string_view agent,
                             std::string_view endpoint);

// The words of a simple shell command line: blanks split, single and double
// quotes and backslashes are removed as a POSIX shell would. No value when a
// quote is left open or when the line holds anything a shell would read as
// more than words (operators such as ; & | < > ( ), expansions, globs, a
// comment, a line break), since then the words alone do not say what runs.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view command);

// The program a simple command line runs (see SplitShellWords), after
// "exec" when it starts so; empty when there is none.
std::string CommandProgram(std::string_view command);

// What a command line of ours runs.
struct HookCommandParts {
  std::string program;                  // the hook's path as written
  std::optional<std::string> endpoint;  // as the hook reads it; empty for bad hex
};

// The parts of a command line when it is ours: split the way the hosts' shell
// splits it, it runs the hook (a program whose base name is qz-ostrel-hook,
// or exactly `hook_path` when that is given), perhaps after "exec", followed
// only by the hook's own options, each with its value. No value otherwise.
std::optional<HookCommandParts> ReadOurCommand(std::string_view command,
                                               std::string_view hook_path = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_HOOK_COMMAND_H_
