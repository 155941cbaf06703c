// SPDX-License-Identifier: Apache-2.0
#include "tamper/name_filter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cmdline/options.h"
#include "host/switches.h"
#include "tamper/protected_files.h"
#include "text/ascii.h"

namespace ostrel::tamper {
namespace {

constexpr std::size_t kByteValues = 256;

// Bytes that continue a name, a variable's or a file's.
constexpr bool IsNameByte(char c) { return ascii::IsLetterOrDigit(c) || c == '_'; }

// Bytes a shell removes from inside a word.
constexpr bool IsJoiner(char c) { return c == '\'' || c == '"' || c == '\\'; }

class NameSet {
 public:
  NameSet() {
    std::vector<std::string> names = ProtectedFileNames();
    for (const HostSwitches& host : AllHostSwitches()) {
      for (const std::string_view program : host.programs) names.emplace_back(program);
      for (const BypassVariable& variable : host.variables) names.emplace_back(variable.name);
    }
    names.emplace_back(cmdline::kHookProgram);
    names.emplace_back(cmdline::kSetupProgram);
    for (std::string& name : names) {
      std::transform(name.begin(), name.end(), name.begin(), ascii::Lower);
    }
    // A name that holds another is found through it.
    for (const std::string& name : names) {
      const bool covered = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
        return other.size() < name.size() && name.find(other) != std::string::npos;
      });
      if (covered || name.empty() ||
          std::find(names_.begin(), names_.end(), name) != names_.end()) {
        continue;
      }
      names_.push_back(name);
      first_[Byte(name.front())] = true;
      if (name.size() > 1) pairs_[Pair(name[0], name[1])] = 1;
    }
  }

  bool AnyIn(std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = ascii::Lower(text[i]);
      if (!first_[Byte(c)]) continue;
      // A name starts a word or a path's component: "android" is no droid.
      if (i > 0 && IsNameByte(text[i - 1])) continue;
      // The first two bytes of a name rule out most places at once; a joiner
      // after the first byte leaves the place to the whole comparison.
      if (i + 1 < text.size() && !IsJoiner(text[i + 1]) &&
          pairs_[Pair(c, ascii::Lower(text[i + 1]))] == 0) {
        continue;
      }
      for (const std::string& name : names_) {
        if (name.front() == c && MatchesAt(text, i, name)) return true;
      }
    }
    return false;
  }

 private:
  static bool MatchesAt(std::string_view text, std::size_t at, std::string_view name) {
    std::size_t n = 0;
    for (std::size_t i = at; i < text.size() && n < name.size(); ++i) {
      if (n > 0 && IsJoiner(text[i])) continue;
      if (ascii::Lower(text[i]) != name[n]) return false;
      ++n;
    }
    return n == name.size();
  }

  static std::size_t Byte(char c) { return static_cast<unsigned char>(c); }
  static std::size_t Pair(char a, char b) { return Byte(a) * kByteValues + Byte(b); }

  std::vector<std::string> names_;
  std::array<bool, kByteValues> first_ = {};
  // Indexed by Pair: whether a name starts with those two bytes.
  std::vector<char> pairs_ = std::vector<char>(kByteValues * kByteValues);
};

}  // namespace

bool MayNameProtection(std::string_view text) {
  static const NameSet names;
  return names.AnyIn(text);
}

}  // namespace ostrel::tamper
