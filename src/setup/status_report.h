// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_REPORT_H_
#define OSTREL_SETUP_STATUS_REPORT_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "host/host.h"

namespace ostrel::setup {

// For each scope of the host: the file, whether the hook is registered there
// and with which command line, whether the host would run it for every call
// ("active") or why not, whether that hook program exists and whether
// something accepts connections on its endpoint, and for the system scope
// whether a setting of the user's turns it off. `hook_path` names a hook
// that is ours beside any program named qz-ostrel-hook; the system files are
// looked for under `system_root` when it is given.
std::string HostStatus(const Host& host, const std::filesystem::path& project_dir,
                       std::string_view hook_path = {},
                       const std::filesystem::path& system_root = {});

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_REPORT_H_
