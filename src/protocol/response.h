// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_PROTOCOL_RESPONSE_H_
#define OSTREL_PROTOCOL_RESPONSE_H_

#include <cstdint>
#include <string_view>

#include "protocol/request.h"

namespace ostrel::protocol {

enum class Verdict : std::uint8_t { kAllow = 0, kDeny = 1 };

// The local agent's answer.
struct Response {
  std::int32_t version = kProtocolVersion;
  Verdict verdict = Verdict::kAllow;
};

// Reads one reply line; true when it is a valid reply. On false the record's
// contents are not to be used.
bool ParseResponse(std::string_view line, Response& response);

}  // namespace ostrel::protocol

#endif  // OSTREL_PROTOCOL_RESPONSE_H_
