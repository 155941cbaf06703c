#include <nlohmann/json.hpp>

#include "fuzz_helpers.h"
#include "protocol/request.h"
#include "url/extract_urls.h"
#include "url_invariants.h"

namespace {

using ostrel::fuzz::Check;
namespace protocol = ostrel::protocol;

constexpr std::size_t kAskedUrls = protocol::kMaxUrls + 1;

}  // namespace

// The way the hook builds its request line: the first string is the host id,
// the second the tool name, the rest the strings of the tool call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto strings = ostrel::fuzz::SplitAtNul(ostrel::fuzz::AsText(data, size));
  protocol::Request request;
  request.agent = strings.front();
  request.tool = strings.size() > 1 ? strings[1] : "";
  request.urls = ostrel::ExtractUrls(strings, kAskedUrls);
  ostrel::fuzz::CheckUrlList(request.urls, kAskedUrls);
  if (request.urls.empty()) return 0;

  const std::vector<std::string> found = request.urls;
  protocol::ClampRequestForWire(request);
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
