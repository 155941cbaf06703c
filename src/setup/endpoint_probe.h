// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_ENDPOINT_PROBE_H_
#define OSTREL_SETUP_ENDPOINT_PROBE_H_

#include <string>
#include <string_view>

namespace ostrel::setup {

// Whether something accepts connections on a Unix-domain stream socket:
// connects, sends nothing and closes. Empty when it does, else the reason.
std::string ProbeEndpoint(std::string_view socket_path);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_ENDPOINT_PROBE_H_
