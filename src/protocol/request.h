// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_PROTOCOL_REQUEST_H_
#define OSTREL_PROTOCOL_REQUEST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::protocol {

inline constexpr std::int32_t kProtocolVersion = 1;
inline constexpr std::size_t kMaxAgentBytes = 64;
inline constexpr std::size_t kMaxToolBytes = 256;
inline constexpr std::size_t kMaxUrls = 100;
inline constexpr std::size_t kMaxUrlBytes = 2048;
inline constexpr std::size_t kMaxRequestLineBytes = 262144;  // newline included
// How many URLs to look for in a tool call: one more than a request carries,
// so that the URLs found alone show a surplus.
inline constexpr std::size_t kUrlsToFind = kMaxUrls + 1;

// The question put to the local protection agent.
struct Request {
  std::int32_t version = kProtocolVersion;
  std::string agent;
  std::string tool;
  std::vector<std::string> urls;
  bool more = false;  // URLs were dropped to fit the wire
};

// The request about `urls`, bounded to the wire's limits; `more` is set when
// URLs were dropped.
Request BuildRequest(std::string_view agent, std::string_view tool, std::vector<std::string> urls);

// Bounds the request to the wire's limits in place, setting `more` when URLs
// are dropped.
void ClampRequestForWire(Request& request);

// The compact JSON text of the request, without the newline.
std::string SerializeRequest(const Request& request);

}  // namespace ostrel::protocol

#endif  // OSTREL_PROTOCOL_REQUEST_H_
