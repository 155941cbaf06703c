// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_SHELL_WORDS_H_
#define OSTREL_CMDLINE_SHELL_WORDS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Shell words: how a host's shell splits the command line it runs, and how
// to write a word so that it arrives as written.
namespace ostrel::cmdline {

// Whether the text is one shell word as it stands: only bytes that no shell
// splits, quotes, expands or globs.
bool IsShellSafe(std::string_view text);

// The text as one shell word: unchanged when it is safe, else in single quotes.
std::string ShellQuote(std::string_view text);

// The words of a simple shell command line: blanks split, single and double
// quotes and backslashes are removed as a POSIX shell would. No value when a
// quote is left open or when the line holds anything a shell would read as
// more than words (operators such as ; & | < > ( ), expansions, globs, a
// comment, a line break), since then the words alone do not say what runs.
std::optional<std::vector<std::string>> SplitShellWords(std::string_view command);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_SHELL_WORDS_H_
