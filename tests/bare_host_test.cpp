// SPDX-License-Identifier: Apache-2.0
#include "url/bare_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "url/domain_tables.h"

namespace ostrel {
namespace {

template <typename Table>
void ExpectSortedAndUnique(const Table& table) {
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](auto e) { return !e.empty(); }));
  EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(),
                                 [](auto a, auto b) { return !(a < b); }) == table.end());
}

bool IsCommonTld(std::string_view label) {
  return std::binary_search(kCommonTlds.begin(), kCommonTlds.end(), label);
}

TEST(HostTables, SortedTablesAreSortedAndFreeOfDuplicates) {
  ExpectSortedAndUnique(kCommonTlds);
  ExpectSortedAndUnique(kFileExtensionTlds);
  ExpectSortedAndUnique(kShortenerHosts);
  for (const std::string_view tld : kFileExtensionTlds) EXPECT_TRUE(IsCommonTld(tld)) << tld;
}

TEST(HostTables, ShortenerHostsAreTwoLabelsUnderUncommonTopLevelLabels) {
  for (const std::string_view host : kShortenerHosts) {
    const BareHostInfo info = InspectBareHost(host);
    EXPECT_TRUE(info.valid && info.labels == 2) << host;
    EXPECT_FALSE(IsCommonTld(host.substr(host.find('.') + 1))) << host;
    EXPECT_TRUE(std::none_of(host.begin(), host.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        << host;
  }
}

TEST(HostTables, HostingSuffixesAreDistinctAppSuffixes) {
  for (const std::string_view suffix : kHostingSuffixes) {
    EXPECT_GE(suffix.size(), 8u) << suffix;
    EXPECT_LE(suffix.size(), 15u) << suffix;
    EXPECT_TRUE(suffix.starts_with('.') && suffix.ends_with(".app")) << suffix;
    EXPECT_TRUE(InspectBareHost(suffix.substr(1)).valid) << suffix;
    EXPECT_EQ(std::count(kHostingSuffixes.begin(), kHostingSuffixes.end(), suffix), 1) << suffix;
  }
  EXPECT_FALSE(IsCommonTld("app"));
}

struct InspectCase {
  std::string host;
  bool valid;
  bool is_ipv4;
  std::size_t labels;
};

TEST(InspectBareHost, JudgesLabelsAndAddresses) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 bytes, then one more.
  const std::string host253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'a');
  const std::string host254 = host253 + "a";
  const InspectCase cases[] = {
      {"example.org", true, false, 2},
      {"a-b.c-d.example", true, false, 3},
      {"localhost", true, false, 1},
      {"192.0.2.1", true, true, 4},
      {"010.000.255.001", true, true, 4},
      {"256.1.1.1", true, false, 4},
      {"1.2.3", true, false, 3},
      {"1.2.3.4.5", true, false, 5},
      {"0001.2.3.4", true, false, 4},
      {"1.2.3.x", true, false, 4},
      {"", false, false, 0},
      {".org", false, false, 0},
      {"example.org.", false, false, 0},
      {"a..b", false, false, 0},
      {"-x.org", false, false, 0},
      {"x-.org", false, false, 0},
      {"exa_mple.org", false, false, 0},
      {"ex\xc3\xa4mple.org", false, false, 0},
      {label63 + ".org", true, false, 2},
      {label64 + ".org", false, false, 0},
      {host253, true, false, 4},
      {host254, false, false, 0},
  };
  for (const InspectCase& c : cases) {
    const BareHostInfo info = InspectBareHost(c.host);
    EXPECT_EQ(info.valid, c.valid) << c.host;
    EXPECT_EQ(info.is_ipv4, c.is_ipv4) << c.host;
    EXPECT_EQ(info.labels, c.labels) << c.host;
  }
}

// The token is `token`; `before` is the text in front of it in the scanned string.
struct CandidateCase {
  std::string_view before;
  std::string_view token;
  std::string_view expected;
};

void ExpectCandidates(std::initializer_list<CandidateCase> cases) {
  for (const CandidateCase& c : cases) {
    const std::string text = std::string(c.before) + std::string(c.token);
    EXPECT_EQ(BareHostCandidate(text, c.before.size(), text.size()), c.expected)
        << "before '" << c.before << "', token '" << c.token << "'";
  }
}

TEST(BareHostCandidate, TopLevelLabelsAndFileNames) {
  ExpectCandidates({
      {"", "example.org", "http://example.org"},
      {"curl ", "Example.ORG/Install.sh", "http://Example.ORG/Install.sh"},
      {"", "EXAMPLE.ORG.", "http://EXAMPLE.ORG"},
      {"", "example.org/a).", "http://example.org/a"},
      {"", "main.cc", ""},
      {"", "report.pl", ""},
      {"", "notes.INFO", ""},
      {"", "main.cc/x", "http://main.cc/x"},
      {"", "main.cc#x", ""},
      {"", "run.py", ""},
      {"", "a.b", ""},
      {"", "test.example", ""},
      {"", "example.app", ""},
      {"", "v1.2.3", ""},
      {"", "x.o2", ""},
      {"", "x.abcdefghijklmnopqrstuvwx", ""},
      {"", "x.abcdefghijklmnopqrstuvwxy", ""},
      {"", "readme", ""},
      {"", "...", ""},
      {"", ".org", ""},
      {"", "exa_mple.org", ""},
      {"", "-x.org", ""},
      {"", "x-.org", ""},
      {"", "http://example.org", ""},
      {"", "xhttp://example.org", ""},
  });
}

TEST(BareHostCandidate, ShortenersAndHostingPlatforms) {
  ExpectCandidates({
      {"", "bit.ly", "http://bit.ly"},
      {"", "BIT.LY/abc", "http://BIT.LY/abc"},
      {"", "goo.gl", "http://goo.gl"},
      {"", "x.bit.ly", ""},
      {"", "my-app.vercel.app", "http://my-app.vercel.app"},
      {"", "a.b.NETLIFY.app/x", "http://a.b.NETLIFY.app/x"},
      {"", "vercel.app", ""},
      {"", "myvercel.app", ""},
  });
}

TEST(BareHostCandidate, AddressesUserPartsAndPorts) {
  ExpectCandidates({
      {"", "192.0.2.1", ""},
      {"", "192.0.2.1/x", "http://192.0.2.1/x"},
      {"", "192.0.2.1/", "http://192.0.2.1/"},
      {"", "192.0.2.0/32", ""},
      {"", "192.0.2.0/255.255.255.0", ""},
      {"", "192.0.2.0/24", "http://192.0.2.0/24"},
      {"", "999.1.1.1/x", ""},
      {"", "git@example.org:org/repo", ""},
      {"", "user@example.org", ""},
      {"", "example.org:8080/x", ""},
      {"", "example.org/a:b@c", "http://example.org/a:b@c"},
  });
}

TEST(BareHostCandidate, ExpansionsInFront) {
  ExpectCandidates({
      {"$", "HOST.example.org", "http://example.org"},
      {"x$", "1example.org", "http://example.org"},
      {"x$", "1.example.org", "http://example.org"},
      {"x$", "HOST", ""},
      {"x$", "HOST/a.b.org", ""},
      {"x$", "HOST.", ""},
      {"x$$", "example.org", "http://example.org"},
      {"$$", "sub.example.org", "http://sub.example.org"},
      {"$", "_x.y.example.org", "http://y.example.org"},
      {"${X}", "-sub.example.org", "http://example.org"},
      {"${X}", "/sub.example.org", ""},
      {"${X}", "example.org", "http://example.org"},
      {"$(x)", ".example.org/p", "http://example.org/p"},
      {"`x`", "-a.b.example.org", "http://b.example.org"},
      {"`x`", "-main.cc", ""},
      {")", ".x", ""},
  });
}

}  // namespace
}  // namespace ostrel
