// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_SCOPE_H_
#define OSTREL_SETUP_REGISTRATION_SCOPE_H_

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "setup/registration/named.h"

namespace ostrel::setup {

enum class Scope { kUser, kProject, kSystem };

// Every scope, in the order status lists them and `test` looks for a
// registration.
inline constexpr std::array<Named<Scope>, 3> kScopeNames = {{
    {"user", Scope::kUser},
    {"project", Scope::kProject},
    {"system", Scope::kSystem},
}};

// The scope's name.
std::string_view NameOf(Scope scope);

// The file that holds a host's registration in a scope, or why there is none.
struct HostFile {
  std::optional<std::filesystem::path> path;
  std::string problem;
};

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_SCOPE_H_
