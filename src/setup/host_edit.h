// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_HOST_EDIT_H_
#define OSTREL_SETUP_HOST_EDIT_H_

#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/command_line.h"
#include "setup/edit_report.h"
#include "setup/registration/places.h"

// install and remove for each host the command line names: the checks before
// a file is touched, the edit itself and, in the system scope, the record of
// what install made, so that remove gives back exactly what was there.
namespace ostrel::setup {

// What the tool's messages start with.
inline constexpr std::string_view kProgram = "qz-ostrel-setup: ";

// The hosts an install or remove edits: the one asked for, or with --host
// all those the scope applies to, in table order: under the system scope
// every host with a system layer, so that an agent installed later is
// covered from its first start; else every host set up for this user (and
// for a project, every host that reads a project's hooks).
std::vector<Host> HostsToEdit(const Options& options, const Places& places);

// Installs the hook for one host, or removes it.
HostEdit EditHost(const Host& listed, const Options& options, const Places& places,
                  std::string_view argv0);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_HOST_EDIT_H_
