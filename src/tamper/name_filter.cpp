// SPDX-License-Identifier: Apache-2.0
#include "tamper/name_filter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

// The names, as views of the tables, and which first two bytes (lower case)
// any of them starts with. Built once per run from views alone, so a call
// that names nothing costs the scan and little more.
class NameSet {
 public:
  NameSet() : names_(ProtectedFileNames()) {
    for (const HostSwitches& host : AllHostSwitches()) {
      names_.insert(names_.end(), host.programs.begin(), host.programs.end());
      for (const BypassVariable& variable : host.variables) names_.push_back(variable.name);
    }
    names_.push_back(cmdline::kHookProgram);
    names_.push_back(cmdline::kSetupProgram);
    std::erase_if(names_, [](std::string_view name) { return name.empty(); });
    for (const std::string_view name : names_) {
      const char first = ascii::Lower(name.front());
      first_[Byte(first)] = true;
      if (name.size() > 1) Mark(first, ascii::Lower(name[1]));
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
      if (i + 1 < text.size() && !IsJoiner(text[i + 1]) && !Marked(c, ascii::Lower(text[i + 1]))) {
        continue;
      }
      for (const std::string_view name : names_) {
        if (ascii::Lower(name.front()) == c && MatchesAt(text, i, name)) return true;
      }
    }
    return false;
  }

 private:
  static bool MatchesAt(std::string_view text, std::size_t at, std::string_view name) {
    std::size_t n = 0;
    for (std::size_t i = at; i < text.size() && n < name.size(); ++i) {
      if (n > 0 && IsJoiner(text[i])) continue;
      if (ascii::Lower(text[i]) != ascii::Lower(name[n])) return false;
      ++n;
    }
    return n == name.size();
  }

  static std::size_t Byte(char c) { return static_cast<unsigned char>(c); }

  // A bit per second byte, for each first byte.
  static constexpr std::size_t kWordBits = 64;
  using SecondBytes = std::array<std::uint64_t, kByteValues / kWordBits>;
  void Mark(char first, char second) {
    second_[Byte(first)][Byte(second) / kWordBits] |= std::uint64_t{1}
                                                      << (Byte(second) % kWordBits);
  }
  bool Marked(char first, char second) const {
    return ((second_[Byte(first)][Byte(second) / kWordBits] >> (Byte(second) % kWordBits)) & 1U) !=
           0;
  }

  std::vector<std::string_view> names_;
  std::array<bool, kByteValues> first_ = {};
  std::array<SecondBytes, kByteValues> second_ = {};
};

}  // namespace

bool MayNameProtection(std::string_view text) {
  static const NameSet names;
  return names.AnyIn(text);
}

}  // namespace ostrel::tamper
