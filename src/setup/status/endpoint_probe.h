// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_ENDPOINT_PROBE_H_
#define OSTREL_SETUP_STATUS_ENDPOINT_PROBE_H_

#include <string>
#include <string_view>

namespace ostrel::setup {

// Why the hook could not reach a socket at this path; empty when it can. A
// socket address holds a path of at most its sun_path's size less the
// terminating NUL; the hook reaches a longer path from inside its folder by
// its file name, so only a file name that long is out of reach.
std::string EndpointLengthProblem(std::string_view socket_path);

// Whether something accepts connections on a Unix-domain stream socket, as
// the hook would connect: connects, sends nothing and closes. Empty when it
// does, else the reason.
std::string ProbeEndpoint(std::string_view socket_path);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_ENDPOINT_PROBE_H_
