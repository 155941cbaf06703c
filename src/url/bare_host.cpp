#include "url/bare_host.h"

namespace ostrel {

BareHostInfo InspectBareHost(std::string_view) { return {}; }  // TODO(url)
std::string BareHostCandidate(std::string_view, std::size_t, std::size_t) { return {}; }

}  // namespace ostrel
