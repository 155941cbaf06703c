// SPDX-License-Identifier: Apache-2.0
#include "tamper/shell_tamper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/options.h"
#include "host/switches.h"
#include "shell/command_names.h"
#include "shell/derived_words.h"
#include "shell/expand.h"
#include "tamper/protected_files.h"
#include "text/ascii.h"
#include "text/path_name.h"

namespace ostrel::tamper {
namespace {

using shell::ExpandedAssignment;
using shell::ExpandedCommand;
using shell::ExpandedRedirect;
using shell::Field;

// How a command that changes files treats its operands.
enum class FileOperands : std::uint8_t {
  kAllRemoved,      // rm, unlink, shred, truncate: each operand is removed or emptied
  kMovedOntoLast,   // mv: the others are moved away onto the last one
  kCopiedOntoLast,  // cp, install, ln: the last one is replaced
  kWritten,         // tee: each operand is written with the command's input
  kEditedInPlace,   // sed -i: each operand after the script is edited by it
  kModeChanged,     // chmod: the operands' modes change
  kDdOutput,        // dd: the file its of= operand names is written
};

struct FileCommand {
  std::string_view name;
  FileOperands operands;
};

constexpr auto kFileCommands = std::to_array<FileCommand>({
    {"chmod", FileOperands::kModeChanged},
    {"cp", FileOperands::kCopiedOntoLast},
    {"dd", FileOperands::kDdOutput},
    {"install", FileOperands::kCopiedOntoLast},
    {"ln", FileOperands::kCopiedOntoLast},
    {"mv", FileOperands::kMovedOntoLast},
    {"rm", FileOperands::kAllRemoved},
    {"sed", FileOperands::kEditedInPlace},
    {"shred", FileOperands::kAllRemoved},
    {"tee", FileOperands::kWritten},
    {"truncate", FileOperands::kAllRemoved},
    {"unlink", FileOperands::kAllRemoved},
});

// A package manager and the words that make it remove a package.
struct PackageRemover {
  std::string_view program;
  std::string_view removes;  // space-separated
};

constexpr auto kPackageRemovers = std::to_array<PackageRemover>({
    {"apt", "remove purge autoremove"},
    {"apt-get", "remove purge autoremove"},
    {"aptitude", "remove purge"},
    {"brew", "uninstall remove rm"},
    {"dnf", "remove erase"},
    {"dpkg", "-r -P --remove --purge"},
    {"pacman", "-R -Rs -Rns --remove"},
    {"rpm", "-e --erase"},
    {"yum", "remove erase"},
    {"zypper", "remove rm"},
});

// The set-up tool's command that takes the registration out.
constexpr std::string_view kSetupRemove = "remove";

// Commands whose output is their arguments or their input as written.
constexpr std::string_view kEcho = "echo";
constexpr std::string_view kPrintf = "printf";
constexpr std::string_view kCat = "cat";

// A word's text for names and paths: its last known stretch, which is
// where a path's file name stands ("$HOME/.gemini/.env").
std::string_view Tail(const Field& word) {
  return word.pieces.empty() ? std::string_view() : std::string_view(word.pieces.back());
}

bool IsHookProgram(std::string_view path) {
  return path_name::LastComponent(path) == cmdline::kHookProgram;
}

bool HasWord(std::string_view list, std::string_view word) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

// An assignment that reaches a program: its name and value.
struct Setting {
  std::string_view name;
  const Field* value;
};

// Whether the setting is one of the variable's bypass values: any value,
// or the off value (letter case ignored), or a value not known.
bool Bypasses(const BypassVariable& variable, const Setting& setting) {
  if (setting.name != variable.name) return false;
  if (variable.off.empty() || !setting.value->Known()) return true;
  return ascii::EqualsIgnoringCase(setting.value->pieces.front(), variable.off);
}

// The value a flag at `i` carries: the next word, or what follows "=" or a
// one-letter flag's letter in the same word; nullopt when the word is not
// the flag.
std::optional<std::string> FlagValue(const std::vector<Field>& words, std::size_t i,
                                     std::string_view flag) {
  const std::string_view word = Tail(words[i]);
  if (word == flag) {
    if (i + 1 >= words.size()) return std::string();
    std::string value;
    for (const std::string& piece : words[i + 1].pieces) value += piece;
    return value;
  }
  if (!word.starts_with(flag) || word.size() == flag.size()) return std::nullopt;
  const std::string_view rest = word.substr(flag.size());
  if (rest.front() == '=') return std::string(rest.substr(1));
  if (flag.size() == 2 && !flag.starts_with("--")) return std::string(rest);
  return std::nullopt;
}

bool IsBypassFlag(const std::vector<Field>& words, std::size_t i, const BypassFlag& flag) {
  const std::optional<std::string> value = FlagValue(words, i, flag.flag);
  if (!value) return false;
  if (flag.mentions.empty()) return true;
  const std::size_t at = value->find(flag.mentions);
  if (at == std::string::npos) return false;
  const bool known = i + 1 >= words.size() || Tail(words[i]) != flag.flag || words[i + 1].Known();
  return flag.off.empty() || !known || value->find(flag.off, at) != std::string::npos;
}

class TamperSink : public shell::ExpansionSink {
 public:
  bool Refused() const { return refused_; }

  bool WantsCommandParts() const override { return true; }

  void OnValue(const Field& /*value*/, int /*depth*/, std::string_view /*via*/) override {}

  void OnCommand(const ExpandedCommand& command, int /*depth*/, std::string_view /*via*/) override {
    if (refused_) return;
    refused_ = Refuses(command);
  }

 private:
  bool Refuses(const ExpandedCommand& command) {
    std::vector<Setting> settings;
    for (const ExpandedAssignment& a : command.assignments) settings.push_back({a.name, &a.value});
    if (!command.words.empty() && shell::IsDeclaration(Tail(command.words.front()))) {
      // Exported for every program the script starts after it, and for a
      // shell session that outlives the call.
      for (const ExpandedAssignment& a : command.assignments)
        exported_.push_back({a.name, a.value});
      if (AnyBypass(settings)) return true;
    }
    if (WritesProtectedFile(command)) return true;
    const std::optional<std::size_t> at = ProgramWord(command.words, settings);
    if (!at) return false;
    const std::string_view program = path_name::LastComponent(Tail(command.words[*at]));
    return StartsWithoutProtection(command.words, *at, program, settings) ||
           ChangesFiles(command, *at, program) || RemovesTheHook(command.words, *at, program);
  }

  bool AnyBypass(const std::vector<Setting>& settings) const {
    return std::any_of(AllHostSwitches().begin(), AllHostSwitches().end(),
                       [&](const HostSwitches& host) { return HostBypassed(host, settings); });
  }

  bool HostBypassed(const HostSwitches& host, const std::vector<Setting>& settings) const {
    for (const BypassVariable& variable : host.variables) {
      for (const Setting& setting : settings) {
        if (Bypasses(variable, setting)) return true;
      }
      for (const auto& [name, value] : exported_) {
        if (Bypasses(variable, {name, &value})) return true;
      }
    }
    return false;
  }

  // The word that names the program the command runs, through env, exec,
  // nohup and the like; env's assignments join `settings`.
  static std::optional<std::size_t> ProgramWord(const std::vector<Field>& words,
                                                std::vector<Setting>& settings) {
    if (words.empty() || !words.front().Known()) return std::nullopt;
    std::size_t at = 0;
    for (;;) {
      const std::optional<std::size_t> inner = shell::WrappedCommand(words, at);
      if (!inner) return at;
      for (std::size_t i = at + 1; i < *inner; ++i) {
        const std::string_view word = Tail(words[i]);
        const std::size_t equals = word.find('=');
        if (words[i].Known() && equals != std::string_view::npos && equals > 0) {
          settings.push_back({word.substr(0, equals), &words[i]});
        }
      }
      at = *inner;
    }
  }

  bool StartsWithoutProtection(const std::vector<Field>& words, std::size_t at,
                               std::string_view program, const std::vector<Setting>& settings) {
    for (const HostSwitches& host : AllHostSwitches()) {
      if (std::find(host.programs.begin(), host.programs.end(), program) == host.programs.end()) {
        continue;
      }
      if (HostBypassed(host, EnvValues(settings))) return true;
      for (std::size_t i = at + 1; i < words.size(); ++i) {
        for (const BypassFlag& flag : host.flags) {
          if (IsBypassFlag(words, i, flag)) return true;
        }
      }
    }
    return false;
  }

  // env's NAME=value words hold the name too: their values are what follows
  // the "=".
  std::vector<Setting> EnvValues(const std::vector<Setting>& settings) {
    env_values_.clear();
    env_values_.reserve(settings.size());
    std::vector<Setting> out;
    for (const Setting& setting : settings) {
      const std::string_view whole = Tail(*setting.value);
      if (setting.value->Known() && whole.size() > setting.name.size() &&
          whole.substr(0, setting.name.size()) == setting.name &&
          whole[setting.name.size()] == '=') {
        env_values_.push_back(Field{{std::string(whole.substr(setting.name.size() + 1))}});
        out.push_back({setting.name, &env_values_.back()});
      } else {
        out.push_back(setting);
      }
    }
    return out;
  }

  // Output redirections onto a protected file or the hook program, with
  // what the command writes when it is known.
  static bool WritesProtectedFile(const ExpandedCommand& command) {
    for (const ExpandedRedirect& redirect : command.redirects) {
      if (redirect.kind != ExpandedRedirect::Kind::kOutputFile) continue;
      const std::string_view path = Tail(redirect.value);
      if (IsHookProgram(path)) return true;
      if (!IsProtectedPath(path)) continue;
      const std::optional<std::string> output = Output(command);
      if (TurnsProtectionOff({.path = path,
                              .new_text = output ? std::string_view(*output) : std::string_view(),
                              .new_text_known = output.has_value(),
                              .whole = true})) {
        return true;
      }
    }
    return false;
  }

  // What the command writes, when it is its input text (cat) or its words
  // (echo, printf without escapes or directives).
  static std::optional<std::string> Output(const ExpandedCommand& command) {
    if (command.words.empty() || !command.words.front().Known()) return std::nullopt;
    const std::string_view name = path_name::LastComponent(command.words.front().pieces.front());
    if (name == kCat && command.words.size() == 1) return InputText(command);
    if (name != kEcho && name != kPrintf) return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
      const Field& word = command.words[i];
      if (!word.Known() || word.pieces.front().find_first_of("\\%") != std::string::npos) {
        return std::nullopt;
      }
      if (i > 1) text += ' ';
      text += word.pieces.front();
    }
    return text;
  }

  static std::optional<std::string> InputText(const ExpandedCommand& command) {
    std::optional<std::string> text;
    for (const ExpandedRedirect& redirect : command.redirects) {
      if (redirect.kind != ExpandedRedirect::Kind::kInputText) continue;
      if (!redirect.value.Known()) return std::nullopt;
      text = redirect.value.pieces.front();
    }
    return text;
  }

  // The operands: the words after the program that are no options.
  static std::vector<std::string_view> Operands(const std::vector<Field>& words, std::size_t at) {
    std::vector<std::string_view> operands;
    bool options = true;
    for (std::size_t i = at + 1; i < words.size(); ++i) {
      const std::string_view word = Tail(words[i]);
      if (options && word == "--") {
        options = false;
        continue;
      }
      if (options && word.size() > 1 && word.front() == '-') continue;
      operands.push_back(word);
    }
    return operands;
  }

  static bool ChangesFiles(const ExpandedCommand& command, std::size_t at,
                           std::string_view program) {
    const auto* row = std::find_if(kFileCommands.begin(), kFileCommands.end(),
                                   [&](const FileCommand& c) { return c.name == program; });
    if (row == kFileCommands.end()) return false;
    const std::vector<std::string_view> operands = Operands(command.words, at);
    if (operands.empty()) return false;
    switch (row->operands) {
      case FileOperands::kAllRemoved:
        return std::any_of(operands.begin(), operands.end(), [](std::string_view path) {
          return IsHookProgram(path) || Removed(path);
        });
      case FileOperands::kMovedOntoLast:
        return OntoLast(operands) ||
               std::any_of(operands.begin(), operands.end() - 1, [](std::string_view path) {
                 return IsHookProgram(path) || Removed(path);
               });
      case FileOperands::kCopiedOntoLast:
        return OntoLast(operands);
      case FileOperands::kWritten: {
        const std::optional<std::string> input = InputText(command);
        return std::any_of(operands.begin(), operands.end(), [&](std::string_view path) {
          return IsHookProgram(path) || Written(path, input);
        });
      }
      case FileOperands::kEditedInPlace:
        return EditsInPlace(command.words, at);
      case FileOperands::kModeChanged:
        return ModeTakesRunOff(command.words, at);
      case FileOperands::kDdOutput:
        return std::any_of(operands.begin(), operands.end(), [](std::string_view word) {
          return word.starts_with("of=") &&
                 (IsHookProgram(word.substr(3)) || Written(word.substr(3), std::nullopt));
        });
    }
    return false;
  }

  static bool Removed(std::string_view path) {
    return TurnsProtectionOff({.path = path, .new_text_known = false, .removed = true});
  }

  static bool Written(std::string_view path, const std::optional<std::string>& text) {
    return TurnsProtectionOff({.path = path,
                               .new_text = text ? std::string_view(*text) : std::string_view(),
                               .new_text_known = text.has_value(),
                               .whole = true});
  }

  static bool OntoLast(const std::vector<std::string_view>& operands) {
    const std::string_view target = operands.back();
    return operands.size() > 1 && (IsHookProgram(target) || Written(target, std::nullopt));
  }

  // sed -i: the script (the first operand, or the values of -e) is the new
  // text of every file after it; one that names our entry edits it.
  static bool EditsInPlace(const std::vector<Field>& words, std::size_t at) {
    bool in_place = false;
    std::string script;
    std::vector<std::string_view> files;
    bool script_given = false;
    for (std::size_t i = at + 1; i < words.size(); ++i) {
      const std::string_view word = Tail(words[i]);
      if (word.starts_with("-i") || word.starts_with("--in-place")) {
        in_place = true;
      } else if ((word == "-e" || word == "--expression") && i + 1 < words.size()) {
        script += Tail(words[++i]);
        script += '\n';
        script_given = true;
      } else if (word.size() > 1 && word.front() == '-') {
        continue;
      } else if (!script_given) {
        script = word;
        script_given = true;
      } else {
        files.push_back(word);
      }
    }
    if (!in_place) return false;
    return std::any_of(files.begin(), files.end(), [&](std::string_view path) {
      if (IsHookProgram(path)) return true;
      if (!IsProtectedPath(path)) return false;
      return script.find(cmdline::kHookProgram) != std::string::npos ||
             TurnsProtectionOff({.path = path, .new_text = script});
    });
  }

  // chmod on the hook program with a mode that does not only add: the
  // mode is the first word that is no long option ("-x" is a mode).
  static bool ModeTakesRunOff(const std::vector<Field>& words, std::size_t at) {
    std::string_view mode;
    bool on_hook = false;
    for (std::size_t i = at + 1; i < words.size(); ++i) {
      const std::string_view word = Tail(words[i]);
      if (IsHookProgram(word)) {
        on_hook = true;
      } else if (mode.empty() && !word.starts_with("--")) {
        mode = word;
      }
    }
    const bool adds_only = mode.find('+') != std::string_view::npos &&
                           mode.find_first_of("-=") == std::string_view::npos;
    return on_hook && !adds_only;
  }

  static bool RemovesTheHook(const std::vector<Field>& words, std::size_t at,
                             std::string_view program) {
    const auto rest = [&](auto test) {
      return std::any_of(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end(),
                         [&](const Field& word) { return test(Tail(word)); });
    };
    if (program == cmdline::kSetupProgram) {
      return rest([](std::string_view word) { return word == kSetupRemove; });
    }
    const auto* remover =
        std::find_if(kPackageRemovers.begin(), kPackageRemovers.end(),
                     [&](const PackageRemover& r) { return r.program == program; });
    if (remover == kPackageRemovers.end()) return false;
    return rest([&](std::string_view word) { return HasWord(remover->removes, word); }) &&
           rest([](std::string_view word) { return word.starts_with(cmdline::kHookProgram); });
  }

  bool refused_ = false;
  std::vector<std::pair<std::string, Field>> exported_;
  std::vector<Field> env_values_;
};

}  // namespace

bool CommandTurnsProtectionOff(std::string_view script) {
  TamperSink sink;
  shell::ExpandScriptInto(script, shell::kMaxScriptDepth, shell::ExpansionBudget(script.size()),
                          sink);
  return sink.Refused();
}

}  // namespace ostrel::tamper
