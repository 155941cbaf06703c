// SPDX-License-Identifier: Apache-2.0
#include "url/private_network.h"

#include <algorithm>
#include <boost/url/ipv4_address.hpp>
#include <boost/url/ipv6_address.hpp>
#include <cstddef>

#include "text/ascii.h"
#include "url/normalize.h"

namespace ostrel {
namespace {

constexpr std::string_view kLocalhost = "localhost";
constexpr std::string_view kLocalSuffix = ".local";
// The shortest name under ".local": one character and the suffix.
constexpr std::size_t kMinLocalName = kLocalSuffix.size() + 1;
// Bytes 12 to 15 of an IPv4-mapped IPv6 address hold the IPv4 address.
constexpr std::size_t kMappedIpv4Offset = 12;

bool IsPrivateIpv4(const boost::urls::ipv4_address& address) {
  const auto bytes = address.to_bytes();
  const unsigned a = bytes[0];
  const unsigned b = bytes[1];
  return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) ||
         (a == 172 && (b & 0xF0) == 0x10) || (a == 192 && b == 168);
}

bool IsPrivateIpv6Literal(std::string_view host) {
  const std::size_t close = host.find(']');
  if (close == std::string_view::npos) return false;
  const auto parsed = boost::urls::parse_ipv6_address(host.substr(1, close - 1));
  if (!parsed) return false;
  const auto bytes = parsed->to_bytes();
  if (parsed->is_v4_mapped()) {
    boost::urls::ipv4_address::bytes_type v4{};
    std::copy_n(bytes.begin() + kMappedIpv4Offset, v4.size(), v4.begin());
    return IsPrivateIpv4(boost::urls::ipv4_address(v4));
  }
  if (parsed->is_loopback() || parsed->is_unspecified()) return true;
  const bool link_local = bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
  const bool unique_local = (bytes[0] & 0xFE) == 0xFC;
  return link_local || unique_local;
}

// Cuts a ":" followed by one or more digits off the end of the host.
std::string_view WithoutPort(std::string_view host) {
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == host.size()) return host;
  const std::string_view port = host.substr(colon + 1);
  if (!std::all_of(port.begin(), port.end(), ascii::IsDigit)) return host;
  return host.substr(0, colon);
}

bool IsPrivateNameOrIpv4(std::string_view host) {
  host = WithoutPort(host);
  if (host == kLocalhost) return true;
  if (host.size() >= kMinLocalName && host.ends_with(kLocalSuffix)) return true;
  const auto parsed = boost::urls::parse_ipv4_address(host);
  return parsed && IsPrivateIpv4(*parsed);
}

}  // namespace

bool IsPrivateNetworkUrl(std::string_view url) {
  const std::string_view host = HostOfNormalizedUrl(url);
  if (host.empty()) return false;
  if (host.front() == '[') return IsPrivateIpv6Literal(host);
  return IsPrivateNameOrIpv4(host);
}

}  // namespace ostrel
