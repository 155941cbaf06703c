// SPDX-License-Identifier: Apache-2.0
#include "tamper/shell_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cmdline/options.h"
#include "tamper/command_words.h"
#include "tamper/protected_files.h"
#include "text/path_name.h"

namespace ostrel::tamper {
namespace {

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
  std::span<const std::string_view> removes;
};

constexpr auto kAptRemoves = std::to_array<std::string_view>({"remove", "purge", "autoremove"});
constexpr auto kBrewRemoves = std::to_array<std::string_view>({"uninstall", "remove", "rm"});
constexpr auto kDnfRemoves = std::to_array<std::string_view>({"remove", "erase"});
constexpr auto kDpkgRemoves = std::to_array<std::string_view>({"-r", "-P", "--remove", "--purge"});
constexpr auto kPacmanRemoves = std::to_array<std::string_view>({"-R", "-Rs", "-Rns", "--remove"});
constexpr auto kRpmRemoves = std::to_array<std::string_view>({"-e", "--erase"});
constexpr auto kZypperRemoves = std::to_array<std::string_view>({"remove", "rm"});

constexpr auto kPackageRemovers = std::to_array<PackageRemover>({
    {"apt", kAptRemoves},
    {"apt-get", kAptRemoves},
    {"aptitude", kAptRemoves},
    {"brew", kBrewRemoves},
    {"dnf", kDnfRemoves},
    {"dpkg", kDpkgRemoves},
    {"pacman", kPacmanRemoves},
    {"rpm", kRpmRemoves},
    {"yum", kDnfRemoves},
    {"zypper", kZypperRemoves},
});

// The set-up tool's command that takes the registration out.
constexpr std::string_view kSetupRemove = "remove";

// Commands whose output is their arguments or their input as written.
constexpr std::string_view kEcho = "echo";
constexpr std::string_view kPrintf = "printf";
constexpr std::string_view kCat = "cat";

bool IsHookProgram(std::string_view path) {
  return path_name::LastComponent(path) == cmdline::kHookProgram;
}

std::optional<std::string> InputText(const ExpandedCommand& command) {
  std::optional<std::string> text;
  for (const ExpandedRedirect& redirect : command.redirects) {
    if (redirect.kind != ExpandedRedirect::Kind::kInputText) continue;
    if (!redirect.value.Known()) return std::nullopt;
    text = redirect.value.pieces.front();
  }
  return text;
}

std::optional<std::string> Output(const ExpandedCommand& command) {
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

bool Written(std::string_view path, const std::optional<std::string>& text) {
  return TurnsProtectionOff({.path = path,
                             .new_text = text ? std::string_view(*text) : std::string_view(),
                             .new_text_known = text.has_value(),
                             .whole = true});
}

// Another file copied or moved onto the path.
bool CopiedOnto(std::string_view path) {
  return TurnsProtectionOff({.path = path, .new_text_known = false, .whole = true, .copied = true});
}

bool Removed(std::string_view path) {
  return TurnsProtectionOff({.path = path, .new_text_known = false, .removed = true});
}

// Whether removing or moving the path away takes protection off: it is the
// hook program, or a protected file the protection needs.
bool RemovalTurnsOff(std::string_view path) { return IsHookProgram(path) || Removed(path); }

bool OntoLast(const std::vector<std::string_view>& operands) {
  const std::string_view target = operands.back();
  return operands.size() > 1 && (IsHookProgram(target) || CopiedOnto(target));
}

std::vector<std::string_view> Operands(const std::vector<Field>& words, std::size_t at) {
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

// sed's options. macOS's and BSD's sed read the word after a bare -i as the
// backup suffix ('' for none, ".bak"), GNU sed as the script or, when -e
// gives the script, a file. A word that is empty or starts with '.' is read as a suffix or
// a file, never as the script, so the script is the word after it: a
// command that edits a protected file by either reading is judged by its
// edit.
constexpr std::string_view kSedInPlace = "-i";
constexpr std::string_view kSedInPlaceLong = "--in-place";
constexpr std::string_view kSedExpression = "-e";
constexpr std::string_view kSedExpressionLong = "--expression";
constexpr std::string_view kSedScriptFile = "-f";
constexpr std::string_view kSedScriptFileLong = "--file";

bool IsBackupSuffix(std::string_view word) { return word.empty() || word.front() == '.'; }

bool EditsInPlace(const std::vector<Field>& words, std::size_t at) {
  bool in_place = false;
  std::string script;
  std::vector<std::string_view> files;
  bool script_given = false;
  // A script read from a file: what it writes is not known.
  bool script_known = true;
  for (std::size_t i = at + 1; i < words.size(); ++i) {
    const std::string_view word = Tail(words[i]);
    if (word.starts_with(kSedInPlace) || word.starts_with(kSedInPlaceLong)) {
      in_place = true;
      if (word == kSedInPlace && i + 1 < words.size() && IsBackupSuffix(Tail(words[i + 1]))) {
        files.push_back(Tail(words[++i]));
      }
    } else if ((word == kSedExpression || word == kSedExpressionLong) && i + 1 < words.size()) {
      script += Tail(words[++i]);
      script += '\n';
      script_given = true;
    } else if ((word == kSedScriptFile || word == kSedScriptFileLong) && i + 1 < words.size()) {
      ++i;
      script_given = true;
      script_known = false;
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
           TurnsProtectionOff({.path = path, .new_text = script, .new_text_known = script_known});
  });
}

bool ModeTakesRunOff(const std::vector<Field>& words, std::size_t at) {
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

}  // namespace

bool RedirectsOntoProtection(const ExpandedCommand& command) {
  for (const ExpandedRedirect& redirect : command.redirects) {
    if (redirect.kind != ExpandedRedirect::Kind::kOutputFile) continue;
    const std::string_view path = Tail(redirect.value);
    if (IsHookProgram(path)) return true;
    if (IsProtectedPath(path) && Written(path, Output(command))) return true;
  }
  return false;
}

bool ChangesProtectedFiles(const ExpandedCommand& command, std::size_t at,
                           std::string_view program) {
  const auto* row = std::find_if(kFileCommands.begin(), kFileCommands.end(),
                                 [&](const FileCommand& c) { return c.name == program; });
  if (row == kFileCommands.end()) return false;
  const std::vector<std::string_view> operands = Operands(command.words, at);
  if (operands.empty()) return false;
  switch (row->operands) {
    case FileOperands::kAllRemoved:
      return std::any_of(operands.begin(), operands.end(), RemovalTurnsOff);
    case FileOperands::kMovedOntoLast:
      return OntoLast(operands) ||
             std::any_of(operands.begin(), operands.end() - 1, RemovalTurnsOff);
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

bool RemovesTheHook(const ExpandedCommand& command, std::size_t at, std::string_view program) {
  const std::vector<Field>& words = command.words;
  const auto rest = [&](auto test) {
    return std::any_of(words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end(),
                       [&](const Field& word) { return test(Tail(word)); });
  };
  if (program == cmdline::kSetupProgram) {
    return rest([](std::string_view word) { return word == kSetupRemove; });
  }
  const auto* remover = std::find_if(kPackageRemovers.begin(), kPackageRemovers.end(),
                                     [&](const PackageRemover& r) { return r.program == program; });
  if (remover == kPackageRemovers.end()) return false;
  return rest([&](std::string_view word) {
           return std::find(remover->removes.begin(), remover->removes.end(), word) !=
                  remover->removes.end();
         }) &&
         rest([](std::string_view word) { return word.starts_with(cmdline::kHookProgram); });
}

}  // namespace ostrel::tamper
