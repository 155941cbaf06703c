#include "url/extract_urls.h"

namespace ostrel {

std::vector<std::string> ExtractUrls(const std::vector<std::string>&, std::size_t) {
  return {};  // TODO(url)
}

}  // namespace ostrel
