// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/hook_command.h"

#include <algorithm>
#include <cstddef>

#include "cmdline/arguments.h"
#include "cmdline/hook_command.h"
#include "cmdline/options.h"

namespace ostrel::setup {
namespace {

// Whether the words are the hook's options only, each followed by its value.
bool OnlyHookOptions(const std::vector<std::string>& words) {
  if (words.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < words.size(); i += 2) {
    const auto& options = cmdline::kHookOptions;
    if (std::find(options.begin(), options.end(), words[i]) == options.end()) return false;
  }
  return true;
}

}  // namespace

Invocation MakeInvocation(std::string hook, const Host& host, std::string endpoint) {
  std::string command = cmdline::BuildHookCommand(hook, host.id, endpoint);
  if (host.setup.refuses_on_hook_failure) command += kExitZeroWithoutHook;
  return Invocation{std::move(hook), std::string(host.id), std::move(endpoint), std::move(command)};
}

std::optional<HookCommandParts> ReadOurCommand(std::string_view command,
                                               std::string_view hook_path) {
  if (command.ends_with(kExitZeroWithoutHook)) command.remove_suffix(kExitZeroWithoutHook.size());
  const std::optional<cmdline::ReadCommand> read = cmdline::ReadCommandLine(command);
  if (!read || read->program.empty()) return std::nullopt;
  const std::string_view program = read->program;
  const std::size_t slash = program.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? program : program.substr(slash + 1);
  if (base != cmdline::kHookProgram && (hook_path.empty() || program != hook_path)) {
    return std::nullopt;
  }
  if (!OnlyHookOptions(read->words)) return std::nullopt;
  const cmdline::Arguments arguments = read->HookArguments();
  // Without a host id and a socket path the hook prints its usage line and
  // never uses the endpoint.
  if (!cmdline::IsComplete(arguments)) {
    return HookCommandParts{read->program, read->words, arguments.agent, std::nullopt};
  }
  return HookCommandParts{read->program, read->words, arguments.agent, arguments.endpoint};
}

}  // namespace ostrel::setup
