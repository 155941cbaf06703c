// SPDX-License-Identifier: Apache-2.0
#include "shell/curl_urls.h"

#include <optional>

#include "filters/curl_glob.h"
#include "filters/curl_url_words.h"
#include "shell/command_names.h"
#include "text/path_name.h"

namespace ostrel::shell {
namespace {

constexpr std::string_view kCurl = "curl";

}  // namespace

std::vector<std::string> CurlGlobArguments(const ExpandedCommand& command) {
  const std::vector<Field>& words = command.words;
  std::size_t at = 0;
  while (const std::optional<std::size_t> wrapped = WrappedCommand(words, at)) at = *wrapped;
  if (at >= words.size() || !words[at].Known() ||
      path_name::LastComponent(words[at].pieces.front()) != kCurl) {
    return {};
  }
  // curl's words, each known one as it is; an unknown one cannot be told
  // from an option and is left empty.
  std::vector<std::string> curl_words;
  for (std::size_t i = at; i < words.size(); ++i) {
    curl_words.push_back(words[i].Known() ? words[i].pieces.front() : std::string());
  }
  const filters::CurlUrlWords urls = filters::FindCurlUrlWords(curl_words);
  std::vector<std::string> out;
  if (!urls.globbing) return out;
  for (const std::size_t index : urls.indices) {
    // Only an argument with a brace or a bracket can expand.
    if (curl_words[index].find_first_of("{[") == std::string::npos) continue;
    out.push_back(std::move(curl_words[index]));
  }
  return out;
}

std::vector<std::string> CurlGlobUrls(std::string_view argument) {
  return filters::ExpandCurlGlob(argument, filters::kMaxCurlGlobUrls);
}

}  // namespace ostrel::shell
