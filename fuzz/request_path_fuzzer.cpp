// SPDX-License-Identifier: Apache-2.0
#include <nlohmann/json.hpp>

#include "fuzz_helpers.h"
#include "protocol/request.h"
#include "url/extract_urls.h"
#include "url_invariants.h"

namespace {

using ostrel::fuzz::Check;
namespace protocol = ostrel::protocol;

}  // namespace

// The way the hook builds its request line, with the first string as the host
// id and the second, if any, as the tool name. Every string, those two
// included, is searched for URLs, as if all were strings of the tool call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto strings = ostrel::fuzz::SplitAtNul(ostrel::fuzz::AsText(data, size));
  const std::vector<std::string> found = ostrel::ExtractUrls(strings, protocol::kUrlsToFind);
  ostrel::fuzz::CheckUrlList(found, protocol::kUrlsToFind);
  if (found.empty()) return 0;

  const std::string_view tool = strings.size() > 1 ? std::string_view(strings[1]) : "";
  const protocol::Request request = protocol::BuildRequest(strings.front(), tool, found);
  const std::string line = protocol::SerializeRequest(request);

  Check(request.urls.size() <= protocol::kMaxUrls, "at most 100 URLs");
  Check(request.more == (request.urls.size() < found.size()), "more exactly when URLs dropped");
  Check(request.agent.size() <= protocol::kMaxAgentBytes, "agent bounded");
  Check(request.tool.size() <= protocol::kMaxToolBytes, "tool bounded");
  if (!request.urls.empty()) {
    Check(line.size() + 1 <= protocol::kMaxRequestLineBytes, "line within the limit");
  }
  for (std::size_t i = 0; i < request.urls.size(); ++i) {
    Check(request.urls[i].size() <= protocol::kMaxUrlBytes, "URL bounded");
    Check(found[i].starts_with(request.urls[i]), "URLs kept in order, only cut");
  }
  Check(line.find('\n') == std::string::npos, "one line");
  const auto parsed = nlohmann::json::parse(line, nullptr, false);
  Check(parsed.is_object(), "the line is a JSON object", line);
  Check(parsed.contains("more") == request.more, "more written exactly when set", line);
  return 0;
}
