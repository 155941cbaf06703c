// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_REPORT_H_
#define OSTREL_SETUP_STATUS_REPORT_H_

#include <filesystem>
#include <string>

#include "setup/host_table.h"

namespace ostrel::setup {

// For each scope of the host: the file, whether the hook is registered there
// and with which command line, whether that hook program exists and whether
// something accepts connections on its endpoint.
std::string HostStatus(const HostSpec& host, const std::filesystem::path& project_dir);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_REPORT_H_
