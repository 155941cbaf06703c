#include "url/normalize.h"

namespace ostrel {

std::string NormalizeUrl(std::string_view) { return {}; }  // TODO(url)
std::vector<std::string> NormalizeUrlCandidates(std::string_view) { return {}; }
std::string_view HostOfNormalizedUrl(std::string_view) { return {}; }

}  // namespace ostrel
