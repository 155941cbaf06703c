// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_REPORT_H_
#define OSTREL_SETUP_STATUS_REPORT_H_

#include <span>
#include <string>

#include "host/host.h"
#include "setup/status/facts.h"

// The reports of `status`, made from the facts it collected.
namespace ostrel::setup {

// Every detail, a block per host and scope: the file, the registered command
// line, whether its hook program is there, whether something accepts
// connections on its endpoint, and the state.
std::string VerboseReport(std::span<const StatusFacts> facts);

// A line per host and scope that has something to say (paths under `home`
// start with ~), and a closing line that names the protected hosts and the
// ones set up for this user but not protected. `hosts` are the hosts the
// facts are about. With a `width`, a line longer than that has its reason cut
// to fit, and a note says that --verbose shows it whole.
std::string TableReport(std::span<const StatusFacts> facts, std::span<const Host> hosts,
                        std::string_view home, std::size_t width = 0);

// 0 when every registered entry is active and no file was refused, else 1;
// with `one_host`, 1 also when nothing is active.
int StatusExit(std::span<const StatusFacts> facts, bool one_host);

// The same facts as one JSON document, for programs, with the exit status
// StatusExit gives; documented in the man page. Bytes that are not UTF-8 (in
// paths) become U+FFFD.
std::string JsonReport(std::span<const StatusFacts> facts, std::span<const Host> hosts,
                       bool one_host);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_REPORT_H_
