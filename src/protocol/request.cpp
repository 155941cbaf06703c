// SPDX-License-Identifier: Apache-2.0
#include "protocol/request.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "text/ascii.h"

namespace ostrel::protocol {
namespace {

constexpr int kNoIndent = -1;
constexpr char kIndentChar = ' ';
constexpr bool kEscapeNonAscii = false;

// The member that a request with dropped URLs carries, with its comma.
constexpr std::string_view kMoreMember = R"("more":true,)";

std::string Dump(const nlohmann::json& value) {
  return value.dump(kNoIndent, kIndentChar, kEscapeNonAscii,
                    nlohmann::json::error_handler_t::replace);
}

// The bytes one string takes in the compact JSON text, quotes included.
std::size_t SerializedLength(const std::string& text) { return Dump(text).size(); }

// Shortens `text` to at most `limit` bytes, cutting before the character that
// holds byte `limit` so that no multi-byte sequence is split.
void TruncateUtf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) {
    return;
  }
  std::size_t cut = limit;
  while (cut > 0 && ascii::IsContinuationByte(text[cut])) {
    --cut;
  }
  text.resize(cut);
}

}  // namespace

Request BuildRequest(std::string_view agent, std::string_view tool, std::vector<std::string> urls) {
  Request request;
  request.agent = agent;
  request.tool = tool;
  request.urls = std::move(urls);
  ClampRequestForWire(request);
  return request;
}

void ClampRequestForWire(Request& request) {
  TruncateUtf8(request.agent, kMaxAgentBytes);
  TruncateUtf8(request.tool, kMaxToolBytes);
  if (request.urls.size() > kMaxUrls) {
    request.urls.resize(kMaxUrls);
    request.more = true;
  }
  for (std::string& url : request.urls) {
    TruncateUtf8(url, kMaxUrlBytes);
  }
  if (request.urls.empty()) {
    return;
  }
  // Drops URLs from the end until the line fits. The compact form of the list is
  // the URLs' own texts joined by commas, so each drop shortens the line by the
  // URL's serialized length and its comma, and the first drop adds the "more"
  // member: one serialization of the whole request is enough.
  std::size_t line_bytes = SerializeRequest(request).size() + 1;  // with the newline
  while (!request.urls.empty() && line_bytes > kMaxRequestLineBytes) {
    const std::size_t comma = request.urls.size() > 1 ? 1 : 0;
    line_bytes -= SerializedLength(request.urls.back()) + comma;
    request.urls.pop_back();
    if (!request.more) {
      request.more = true;
      line_bytes += kMoreMember.size();
    }
  }
}

std::string SerializeRequest(const Request& request) {
  nlohmann::json object = {
      {"v", request.version},
      {"agent", request.agent},
      {"tool", request.tool},
      {"urls", request.urls},
  };
  if (request.more) {
    object["more"] = true;
  }
  return Dump(object);
}

}  // namespace ostrel::protocol
