// SPDX-License-Identifier: Apache-2.0
#include "filters/options.h"

namespace ostrel::filters {
namespace {

// The spec a long option names, exactly or by a prefix no other shares.
const OptionSpec* FindLong(std::string_view name, std::span<const OptionSpec> specs) {
  const OptionSpec* found = nullptr;
  for (const OptionSpec& spec : specs) {
    if (spec.long_name.empty() || !spec.long_name.starts_with(name)) continue;
    if (spec.long_name == name) return &spec;
    if (found != nullptr && found->id != spec.id) return nullptr;
    found = &spec;
  }
  return found;
}

const OptionSpec* FindShort(char name, std::span<const OptionSpec> specs) {
  for (const OptionSpec& spec : specs) {
    if (spec.short_name != 0 && spec.short_name == name) return &spec;
  }
  return nullptr;
}

}  // namespace

bool ScanOptions(std::span<const std::string> args, std::span<const OptionSpec> specs,
                 const std::function<bool(int id, std::string_view value)>& option,
                 const std::function<bool(std::string_view operand)>& operand) {
  bool options_ended = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string_view word = args[k];
    if (options_ended || word.size() < 2 || word[0] != '-') {
      if (!operand(word)) return false;
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word.starts_with("--")) {
      const std::size_t equals = word.find('=');
      const std::string_view name =
          word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const OptionSpec* spec = name.empty() ? nullptr : FindLong(name, specs);
      if (spec == nullptr) return false;
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!spec->takes_value) return false;
        value = word.substr(equals + 1);
      } else if (spec->takes_value) {
        if (++k >= args.size()) return false;
        value = args[k];
      }
      if (!option(spec->id, value)) return false;
      continue;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
      const OptionSpec* spec = FindShort(word[i], specs);
      if (spec == nullptr) return false;
      if (!spec->takes_value) {
        if (!option(spec->id, {})) return false;
        continue;
      }
      std::string_view value = word.substr(i + 1);
      if (value.empty()) {
        if (++k >= args.size()) return false;
        value = args[k];
      }
      if (!option(spec->id, value)) return false;
      break;
    }
  }
  return true;
}

}  // namespace ostrel::filters
