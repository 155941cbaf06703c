// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_URL_PRIVATE_NETWORK_H_
#define OSTREL_URL_PRIVATE_NETWORK_H_

#include <string_view>

namespace ostrel {

// True when the host of a normalized URL is this machine or a private or
// link-local network. Decided on the text alone; nothing is looked up.
bool IsPrivateNetworkUrl(std::string_view url);

}  // namespace ostrel

#endif  // OSTREL_URL_PRIVATE_NETWORK_H_
