// SPDX-License-Identifier: Apache-2.0
#include "shell/command_names.h"

#include <algorithm>
#include <array>

#include "text/path_name.h"

namespace ostrel::shell {
namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 7> kShells = {"ash",  "bash", "dash", "ksh",
                                                     "mksh", "sh",   "zsh"};
constexpr std::array<std::string_view, 5> kDeclarations = {"declare", "export", "local", "readonly",
                                                           "typeset"};
constexpr std::array<std::string_view, 2> kShellLongOptionsWithArgument = {"--init-file",
                                                                           "--rcfile"};

// A command that runs the command in its arguments: its name, the options
// that take the next word as their argument, and how many words that are no
// options come before the command (timeout's duration).
struct Wrapper {
  std::string_view name;
  std::string_view options_with_argument;  // single letters
  std::size_t leading_operands;
};

// Sorted by name.
constexpr std::array<Wrapper, 12> kWrappers = {{
    {"builtin", "", 0},
    {"busybox", "", 0},
    {"command", "", 0},
    {"doas", "uC", 0},
    {"env", "uCS", 0},
    {"exec", "a", 0},
    {"nice", "n", 0},
    {"nohup", "", 0},
    {"setsid", "", 0},
    {"sudo", "ugCDhpRrtTU", 0},
    {"timeout", "sk", 1},
    {"xargs", "aEeIiLlnPsd", 0},
}};

template <typename Table>
bool Contains(const Table& table, std::string_view name) {
  return std::binary_search(table.begin(), table.end(), name);
}

const Wrapper* FindWrapper(std::string_view name) {
  const auto it = std::lower_bound(kWrappers.begin(), kWrappers.end(), name,
                                   [](const Wrapper& w, std::string_view n) { return w.name < n; });
  return it != kWrappers.end() && it->name == name ? &*it : nullptr;
}

bool IsAssignmentWord(std::string_view word) {
  const std::size_t equals = word.find('=');
  return equals != std::string_view::npos && equals > 0 && word.find_first_of("/-") > equals;
}

}  // namespace

bool IsShellName(std::string_view name) {
  return Contains(kShells, path_name::LastComponent(name));
}

bool IsDeclaration(std::string_view name) { return Contains(kDeclarations, name); }

bool ShellLongOptionTakesArgument(std::string_view option) {
  return Contains(kShellLongOptionsWithArgument, option);
}

std::optional<std::size_t> WrappedCommand(const std::vector<Field>& words, std::size_t at) {
  if (at >= words.size() || !words[at].Known()) return std::nullopt;
  const Wrapper* wrapper = FindWrapper(words[at].pieces.front());
  if (wrapper == nullptr) return std::nullopt;
  const bool is_env = wrapper->name == "env";
  std::size_t operands = wrapper->leading_operands;
  for (std::size_t i = at + 1; i < words.size(); ++i) {
    if (!words[i].Known()) return std::nullopt;
    const std::string& word = words[i].pieces.front();
    if (word == "--")
      return i + 1 < words.size() ? std::optional<std::size_t>(i + 1) : std::nullopt;
    if (word.size() > 1 && word[0] == '-') {
      // -n 5 takes the next word; -n5 and --long=value do not.
      if (word.size() == 2 && wrapper->options_with_argument.find(word[1]) != std::string::npos) {
        ++i;
      }
      continue;
    }
    if (is_env && IsAssignmentWord(word)) continue;
    if (operands > 0) {
      --operands;
      continue;
    }
    return i;
  }
  return std::nullopt;
}

}  // namespace ostrel::shell
