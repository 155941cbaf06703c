// SPDX-License-Identifier: Apache-2.0
#include "setup/status/tilde.h"

namespace ostrel::setup {

std::string Tilde(const std::filesystem::path& path, std::string_view home) {
  const std::string& text = path.native();
  std::string_view prefix = home;
  while (prefix.size() > 1 && prefix.ends_with('/')) prefix.remove_suffix(1);
  if (prefix.size() <= 1 || !text.starts_with(prefix)) return text;
  if (text.size() == prefix.size()) return "~";
  if (text[prefix.size()] != '/') return text;
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on
  // "literal" + string.
  std::string written = "~";
  written += text.substr(prefix.size());
  return written;
}

}  // namespace ostrel::setup
