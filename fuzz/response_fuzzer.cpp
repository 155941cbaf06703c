// SPDX-License-Identifier: Apache-2.0
#include "fuzz_helpers.h"
#include "protocol/response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ostrel::fuzz::Check;
  ostrel::protocol::Response response;
  if (ostrel::protocol::ParseResponse(ostrel::fuzz::AsText(data, size), response)) {
    Check(response.version == ostrel::protocol::kProtocolVersion, "only version 1 is valid");
    Check(response.verdict == ostrel::protocol::Verdict::kAllow ||
              response.verdict == ostrel::protocol::Verdict::kDeny,
          "verdict is allow or deny");
  }
  return 0;
}
