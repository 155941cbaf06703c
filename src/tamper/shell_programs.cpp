// SPDX-License-Identifier: Apache-2.0
#include "tamper/shell_programs.h"

#include <algorithm>
#include <string>

#include "host/switches.h"
#include "shell/command_names.h"
#include "tamper/command_words.h"
#include "text/ascii.h"

namespace ostrel::tamper {
namespace {

using shell::Field;

// Whether the setting is one of the variable's bypass values: any value,
// or the off value (letter case ignored), or a value not known.
bool Bypasses(const BypassVariable& variable, const Setting& setting) {
  if (setting.name != variable.name) return false;
  if (variable.off.empty() || !setting.value->Known()) return true;
  return ascii::EqualsIgnoringCase(setting.value->pieces.front(), variable.off);
}

bool HostBypassed(const HostSwitches& host, std::span<const Setting> settings) {
  return std::any_of(host.variables.begin(), host.variables.end(), [&](const BypassVariable& v) {
    return std::any_of(settings.begin(), settings.end(),
                       [&](const Setting& setting) { return Bypasses(v, setting); });
  });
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

// A flag that bypasses only with a value that mentions its text does so
// also when the rest of its value is not known.
bool IsBypassFlag(const std::vector<Field>& words, std::size_t i, const BypassFlag& flag) {
  const std::optional<std::string> value = FlagValue(words, i, flag.flag);
  if (!value) return false;
  if (flag.mentions.empty()) return true;
  const std::size_t at = value->find(flag.mentions);
  if (at == std::string::npos) return false;
  const bool known = i + 1 >= words.size() || Tail(words[i]) != flag.flag || words[i + 1].Known();
  return flag.off.empty() || !known || value->find(flag.off, at) != std::string::npos;
}

}  // namespace

std::optional<std::size_t> ProgramWord(const std::vector<Field>& words,
                                       std::vector<Setting>& settings, std::vector<Field>& values) {
  if (words.empty() || !words.front().Known()) return std::nullopt;
  values.clear();
  values.reserve(words.size());
  std::size_t at = 0;
  for (;;) {
    const std::optional<std::size_t> inner = shell::WrappedCommand(words, at);
    if (!inner) return at;
    for (std::size_t i = at + 1; i < *inner; ++i) {
      const std::string_view word = Tail(words[i]);
      const std::size_t equals = word.find('=');
      if (!words[i].Known() || equals == std::string_view::npos || equals == 0) continue;
      values.push_back(Field{{std::string(word.substr(equals + 1))}});
      settings.push_back({word.substr(0, equals), &values.back()});
    }
    at = *inner;
  }
}

bool SetsBypassVariable(std::span<const Setting> settings) {
  return std::any_of(AllHostSwitches().begin(), AllHostSwitches().end(),
                     [&](const HostSwitches& host) { return HostBypassed(host, settings); });
}

bool StartsWithoutProtection(const std::vector<Field>& words, std::size_t at,
                             std::string_view program, std::span<const Setting> settings) {
  for (const HostSwitches& host : AllHostSwitches()) {
    if (std::find(host.programs.begin(), host.programs.end(), program) == host.programs.end()) {
      continue;
    }
    if (HostBypassed(host, settings)) return true;
    for (std::size_t i = at + 1; i < words.size(); ++i) {
      if (std::any_of(host.flags.begin(), host.flags.end(),
                      [&](const BypassFlag& flag) { return IsBypassFlag(words, i, flag); })) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace ostrel::tamper
