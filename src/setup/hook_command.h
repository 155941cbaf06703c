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

// Whether a command line runs a program named qz-ostrel-hook.
bool NamesOurHook(std::string_view command);

// The words of a simple shell command line: blanks split, single and double
// quotes and backslashes are removed as a POSIX shell would. Expansions are
// not performed. No value when a quote is left open.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view command);

// What a registered hook command line names.
struct HookCommandParts {
  std::string program;                  // the first word, or the word after "exec"
  std::optional<std::string> endpoint;  // decoded from --endpoint-hex when given so
};

// The program and socket path of a command line; no value when it cannot be split.
std::optional<HookCommandParts> ParseHookCommand(std::string_view command);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_HOOK_COMMAND_H_
