// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_USAGE_H_
#define OSTREL_CMDLINE_USAGE_H_

#include <span>
#include <string>
#include <string_view>

namespace ostrel::cmdline {

// The words every program reads as a request for its help or its version.
inline constexpr std::string_view kHelpShort = "-h";
inline constexpr std::string_view kHelpLong = "--help";
inline constexpr std::string_view kVersionOption = "--version";

// "usage: ", the synopsis (kHookSynopsis or kDryRunSynopsis) and a newline.
std::string UsageLine(std::string_view synopsis);

// The words after the program's name; none when even the name is missing.
std::span<char* const> WordsAfterName(int argc, char** argv);

// Whether the word is -h or --help.
bool IsHelpWord(std::string_view word);

// Whether the command line is the one word --version.
bool AsksForVersion(std::span<char* const> args);

// "<program> <version>" and a newline; with `platform`, the system and
// processor the program was built for follow ("qz-ostrel-hook 0.1.0 Linux
// x86_64").
std::string VersionLine(std::string_view program, bool platform = false);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_USAGE_H_
