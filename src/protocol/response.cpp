// SPDX-License-Identifier: Apache-2.0
#include "protocol/response.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::protocol {
namespace {

constexpr std::string_view kVersionKey = "v";
constexpr std::string_view kVerdictKey = "verdict";
constexpr std::string_view kDenyText = "deny";
constexpr std::string_view kAllowText = "allow";

// The stated protocol version; 0 when "v" is not an integer that fits a
// 32-bit signed int, so that no out-of-range number can pass for a valid one.
std::int32_t ReadVersion(const nlohmann::json& reply) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  const auto member = reply.find(kVersionKey);
  if (member == reply.end()) {
    return 0;
  }
  if (member->is_number_unsigned()) {
    const auto value = member->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(kHighest) ? static_cast<std::int32_t>(value) : 0;
  }
  if (member->is_number_integer()) {
    const auto value = member->get<std::int64_t>();
    return value >= kLowest && value <= kHighest ? static_cast<std::int32_t>(value) : 0;
  }
  return 0;
}

}  // namespace

bool ParseResponse(std::string_view line, Response& response) {
  const nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
  if (!reply.is_object()) {
    return false;
  }
  response.version = ReadVersion(reply);
  const auto verdict = reply.find(kVerdictKey);
  if (verdict == reply.end() || !verdict->is_string()) {
    return false;
  }
  const auto& text = verdict->get_ref<const std::string&>();
  if (text == kDenyText) {
    response.verdict = Verdict::kDeny;
  } else if (text == kAllowText) {
    response.verdict = Verdict::kAllow;
  } else {
    return false;
  }
  return response.version == kProtocolVersion;
}

}  // namespace ostrel::protocol
