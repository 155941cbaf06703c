// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::setup {

// A word of the command line or of a report and what it stands for.
template <typename Value>
struct Named {
  std::string_view name;
  Value value;
};

// The value a name stands for in a table, or null when no entry has it.
template <typename Value, std::size_t N>
constexpr const Value* ValueNamed(const std::array<Named<Value>, N>& table, std::string_view name) {
  for (const Named<Value>& entry : table) {
    if (entry.name == name) return &entry.value;
  }
  return nullptr;
}

// The first name a value has in a table, or empty when it has none.
template <typename Value, std::size_t N>
constexpr std::string_view NameIn(const std::array<Named<Value>, N>& table, Value value) {
  for (const Named<Value>& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

// Every name of a table, in its order, with a separator between two.
template <typename Value, std::size_t N>
std::string JoinedNames(const std::array<Named<Value>, N>& table,
                        std::string_view separator = ", ") {
  std::string names;
  for (const Named<Value>& entry : table) {
    if (!names.empty()) names += separator;
    names += entry.name;
  }
  return names;
}

}  // namespace ostrel::setup
