// SPDX-License-Identifier: Apache-2.0
#include "cmdline/hook_command.h"

#include <cstddef>
#include <iterator>

#include "cmdline/hex.h"
#include "cmdline/options.h"
#include "cmdline/shell_words.h"

namespace ostrel::cmdline {
namespace {

// A command line may replace the shell with the program.
constexpr std::string_view kExec = "exec";

void AppendOption(std::string& command, std::string_view name, std::string_view value) {
  command += ' ';
  command += name;
  command += ' ';
  command += value;
}

}  // namespace

std::string BuildHookCommand(std::string_view hook_path, std::string_view agent,
                             std::string_view endpoint) {
  std::string command = ShellQuote(hook_path);
  AppendOption(command, kAgentOption, ShellQuote(agent));
  if (IsShellSafe(endpoint)) {
    AppendOption(command, kEndpointOption, endpoint);
  } else {
    AppendOption(command, kEndpointHexOption, HexEncode(endpoint));
  }
  return command;
}

Arguments ReadCommand::HookArguments() const {
  const std::vector<std::string_view> views(words.begin(), words.end());
  return ParseArguments(views);
}

std::optional<ReadCommand> ReadCommandLine(std::string_view command) {
  std::optional<std::vector<std::string>> words = SplitShellWords(command);
  if (!words) return std::nullopt;
  auto first = words->begin();
  if (first != words->end() && *first == kExec) ++first;
  ReadCommand read;
  if (first == words->end()) return read;
  read.program = std::move(*first);
  read.words.assign(std::make_move_iterator(std::next(first)),
                    std::make_move_iterator(words->end()));
  return read;
}

}  // namespace ostrel::cmdline
