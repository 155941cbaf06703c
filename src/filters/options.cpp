// SPDX-License-Identifier: Apache-2.0
#include "filters/options.h"

namespace ostrel::filters {
namespace {

// The rule of the long option named, exactly or by a prefix no other shares.
const OptionRule* FindLong(std::string_view name, std::span<const OptionRule> rules) {
  const OptionRule* found = nullptr;
  for (const OptionRule& rule : rules) {
    if (rule.long_name.empty() || !rule.long_name.starts_with(name)) continue;
    if (rule.long_name == name) return &rule;
    if (found != nullptr && found->id != rule.id) return nullptr;
    found = &rule;
  }
  return found;
}

const OptionRule* FindShort(char name, std::span<const OptionRule> rules) {
  for (const OptionRule& rule : rules) {
    if (rule.short_name != 0 && rule.short_name == name) return &rule;
  }
  return nullptr;
}

}  // namespace

bool ScanOptions(std::span<const std::string> args, std::span<const OptionRule> rules,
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
      const OptionRule* rule = name.empty() ? nullptr : FindLong(name, rules);
      if (rule == nullptr) return false;
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!rule->takes_value) return false;
        value = word.substr(equals + 1);
      } else if (rule->takes_value) {
        if (++k >= args.size()) return false;
        value = args[k];
      }
      if (!option(rule->id, value)) return false;
      continue;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
      const OptionRule* rule = FindShort(word[i], rules);
      if (rule == nullptr) return false;
      if (!rule->takes_value) {
        if (!option(rule->id, {})) return false;
        continue;
      }
      std::string_view value = word.substr(i + 1);
      if (value.empty()) {
        if (++k >= args.size()) return false;
        value = args[k];
      }
      if (!option(rule->id, value)) return false;
      break;
    }
  }
  return true;
}

}  // namespace ostrel::filters
