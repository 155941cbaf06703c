// SPDX-License-Identifier: Apache-2.0
#include "shell/command_names.h"

#include <algorithm>
#include <array>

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

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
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

// echo's words as it prints them; no value where an escape would be
// interpreted.
std::optional<std::string> EchoOutput(const std::vector<Field>& words) {
  std::size_t i = 1;
  bool newline = true;
  bool escapes = false;
  for (; i < words.size(); ++i) {
    const std::string& word = words[i].pieces.front();
    if (word.size() < 2 || word[0] != '-' ||
        word.find_first_not_of("neE", 1) != std::string::npos) {
      break;
    }
    if (word.find('n') != std::string::npos) newline = false;
    if (word.find('e') != std::string::npos) escapes = true;
  }
  std::string out;
  for (std::size_t first = i; i < words.size(); ++i) {
    if (i > first) out += ' ';
    out += words[i].pieces.front();
  }
  if (escapes && out.find('\\') != std::string::npos) return std::nullopt;
  if (newline) out += '\n';
  return out;
}

// printf of a format that holds only %s, %% and \n, used again for the
// words left over as printf does.
std::optional<std::string> PrintfOutput(const std::vector<Field>& words) {
  if (words.size() < 2) return std::nullopt;
  const std::string& format = words[1].pieces.front();
  std::string out;
  std::size_t arg = 2;
  do {
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '\\') {
        if (i + 1 >= format.size() || format[i + 1] != 'n') return std::nullopt;
        out += '\n';
        ++i;
      } else if (c == '%') {
        if (i + 1 >= format.size()) return std::nullopt;
        if (format[i + 1] == '%') {
          out += '%';
        } else if (format[i + 1] == 's') {
          if (arg < words.size()) out += words[arg++].pieces.front();
          used = true;
        } else {
          return std::nullopt;
        }
        ++i;
      } else {
        out += c;
      }
    }
    if (!used) break;
  } while (arg < words.size());
  return out;
}

}  // namespace

bool IsShellName(std::string_view name) { return Contains(kShells, BaseName(name)); }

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

std::optional<std::string> LiteralOutput(const std::vector<Field>& words) {
  if (words.empty()) return std::nullopt;
  for (const Field& word : words) {
    if (!word.Known()) return std::nullopt;
  }
  const std::string& name = words[0].pieces.front();
  if (name == "echo") return EchoOutput(words);
  if (name == "printf") return PrintfOutput(words);
  return std::nullopt;
}

}  // namespace ostrel::shell
