// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TEXT_PATH_NAME_H_
#define OSTREL_TEXT_PATH_NAME_H_

#include <string_view>

namespace ostrel::path_name {

// The last component of a slash-separated path: a command named by its path
// (/usr/bin/base64) is known by its name (base64).
constexpr std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace ostrel::path_name

#endif  // OSTREL_TEXT_PATH_NAME_H_
