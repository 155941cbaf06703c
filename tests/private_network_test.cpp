// SPDX-License-Identifier: Apache-2.0
#include "url/private_network.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "url/normalize.h"

namespace ostrel {
namespace {

struct PrivateCase {
  std::string_view url;
  bool is_private;
};

void ExpectAll(std::span<const PrivateCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateNetworkUrl(c.url), c.is_private) << c.url;
  }
}

TEST(IsPrivateNetworkUrl, Ipv4RangesAndTheirEdges) {
  const PrivateCase cases[] = {
      {"http://127.0.0.1/x", true},    {"http://127.255.255.255", true},
      {"http://10.1.2.3", true},       {"http://0.0.0.0", true},
      {"http://0.1.2.3", true},        {"http://192.168.0.1", true},
      {"http://172.16.0.0", true},     {"http://172.31.255.255", true},
      {"http://169.254.1.1", true},    {"http://203.0.113.5", false},
      {"http://100.64.0.1", false},    {"http://172.15.255.255", false},
      {"http://172.32.0.0", false},    {"http://169.253.1.1", false},
      {"http://192.169.0.1", false},   {"http://11.0.0.1", false},
      {"http://224.0.0.1", false},     {"http://255.255.255.255", false},
      {"https://10.0.0.1./a/b", true}, {"http://128.0.0.1", false},
      {"http://10.0.0", false},        {"http://10.0.0.1.5", false},
      {"http://010.0.0.1", false},     {"http://10.0.0.256", false},
  };
  ExpectAll(cases);
}

TEST(IsPrivateNetworkUrl, Ipv6Literals) {
  const PrivateCase cases[] = {
      {"http://[::1]", true},
      {"http://[::1]/a", true},
      {"http://[::]", true},
      {"http://[fe80::1]", true},
      {"http://[febf::1]", true},
      {"http://[fc00::1]", true},
      {"http://[fd00::1]", true},
      {"http://[fec0::1]", false},
      {"http://[fe7f::1]", false},
      {"http://[fb00::1]", false},
      {"http://[fe00::1]", false},
      {"http://[2001:db8::1]", false},
      {"http://[::2]", false},
      {"http://[::ffff:7f00:1]", true},
      {"http://[::ffff:a00:1]", true},
      {"http://[::ffff:c0a8:101]", true},
      {"http://[::ffff:cb00:7105]", false},
      {"http://[::7f00:1]", false},
      {"http://[::1]:8080/x", true},
      {"http://[::1", false},
      {"http://[]", false},
      {"http://[127.0.0.1]", false},
      {"http://[::1]junk", true},
  };
  ExpectAll(cases);
}

TEST(IsPrivateNetworkUrl, Names) {
  const PrivateCase cases[] = {
      {"http://localhost", true},
      {"http://localhost./a", true},
      {"http://localhost../a", true},
      {"http://printer.local", true},
      {"http://a.local/x", true},
      {"http://printer.local.", true},
      {"http://.local", false},
      {"http://local", false},
      {"http://foo.localhost", false},
      {"http://localhost.example.com", false},
      {"http://LOCALHOST", false},
      {"http://printer.LOCAL", false},
      {"http://printerlocal", false},
      {"http://example.com", false},
      {"http://localhost:8080/x", true},
      {"http://10.0.0.1:80", true},
      {"http://localhost:80a", false},
      {"http://localhost:", false},
      {"http://evil.com:80@localhost", false},
  };
  ExpectAll(cases);
}

// Hosts reach the filter in the parser's canonical spelling, so every way of
// writing a private address must still be caught after normalization.
TEST(IsPrivateNetworkUrl, OtherSpellingsOfPrivateAddressesAfterNormalization) {
  const PrivateCase cases[] = {
      {"http://2130706433/", true},
      {"http://0x7f.1/", true},
      {"http://0177.0.0.1/", true},
      {"http://127.1/", true},
      {"http://0/", true},
      {"http://LOCALHOST:8080/", true},
      {"http://LocalHost./", true},
      {"http://Printer.Local/", true},
      {"http://[::ffff:127.0.0.1]/", true},
      {"http://[0:0:0:0:0:0:0:1]/", true},
      {"http://3405803781/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateNetworkUrl(NormalizeUrl(c.url)), c.is_private) << c.url;
  }
}

TEST(IsPrivateNetworkUrl, TextWithoutAHostIsNotPrivate) {
  const PrivateCase cases[] = {
      {"", false},          {"localhost", false},    {"127.0.0.1/x", false},
      {"http:///x", false}, {"http://.../x", false}, {"http:/localhost", false},
  };
  ExpectAll(cases);
}

}  // namespace
}  // namespace ostrel
