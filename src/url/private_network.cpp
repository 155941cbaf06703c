#include "url/private_network.h"

namespace ostrel {

bool IsPrivateNetworkUrl(std::string_view) { return false; }  // TODO(url)

}  // namespace ostrel
