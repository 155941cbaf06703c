// SPDX-License-Identifier: Apache-2.0
#include "setup/host_table.h"

namespace ostrel::setup {

const HostSpec* FindHost(std::string_view name) {
  for (const HostSpec& host : kHosts) {
    if (host.name == name) return &host;
  }
  return nullptr;
}

}  // namespace ostrel::setup
