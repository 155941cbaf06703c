// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_CMDLINE_ARGUMENTS_H_
#define OSTREL_CMDLINE_ARGUMENTS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::cmdline {

// The hook's command line, as read by the hook, by qz-ostrel-urls and by the
// set-up tool when it reads back a command line it wrote.
struct Arguments {
  std::string agent;  // the host id; empty when not given
  // The socket path of the protection agent: no value when no endpoint option
  // is given, empty when --endpoint-hex is not valid hex.
  std::optional<std::string> endpoint;
};

// Reads the words after the program's name as name/value pairs, left to
// right: `--agent`, `--endpoint` and `--endpoint-hex` set their value, the
// last one given wins, and any other pair, or a lone last word, is skipped.
Arguments ParseArguments(std::span<const std::string_view> words);

// The arguments of a program's command line, its name left out.
Arguments ParseCommandLine(int argc, char** argv);

// Whether the hook can run with these arguments: an id and a socket path.
// Without them it prints its usage line and allows every call unexamined.
bool IsComplete(const Arguments& arguments);

}  // namespace ostrel::cmdline

#endif  // OSTREL_CMDLINE_ARGUMENTS_H_
