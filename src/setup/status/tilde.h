// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_TILDE_H_
#define OSTREL_SETUP_STATUS_TILDE_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::setup {

// The path as status writes it for people: `home` (HOME) at its start
// written as ~, a path outside it as it is.
std::string Tilde(const std::filesystem::path& path, std::string_view home);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_TILDE_H_
