// SPDX-License-Identifier: Apache-2.0
#include "url/normalize.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {
namespace {

struct NormalizeCase {
  std::string_view url;
  std::string_view expected;
};

TEST(NormalizeUrl, KeepsSchemeHostAndTrimmedPathOnly) {
  const NormalizeCase cases[] = {
      {"HTTPS://H/A/B/", "https://h/A/B"},
      {"http://h/", "http://h"},
      {"http://h", "http://h"},
      {"http://h//", "http://h"},
      {"http://h/a///", "http://h/a"},
      {"http://h//a", "http://h//a"},
      {"http://user:pw@h:8080/p?q=1#f", "http://h/p"},
      {"https://h:443/p", "https://h/p"},
      {"http://h./a", "http://h./a"},
      {"http://h/a/../b/./c", "http://h/b/c"},
      {"http://h/a b", "http://h/a%20b"},
      {"http:\\\\h\\a\\b", "http://h/a/b"},
      {"  http://h/a  ", "http://h/a"},
      {"http://0x7f.1/", "http://127.0.0.1"},
      {"http://[0:0::1]/x", "http://[::1]/x"},
      {"http://B\xC3\xBC"
       "cher.example/",
       "http://xn--bcher-kva.example"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeUrl(c.url), c.expected) << c.url;
  }
}

TEST(NormalizeUrl, RejectsWhatIsNoHttpUrl) {
  const std::string_view cases[] = {
      "",
      "ftp://h/x",
      "mailto:a",
      "h/x",
      "file:///etc/passwd",
      "http://",
      "http://h:99999x/",
      "http://h:-1/",
      "http://exa mple.com/",
      "http://[::1/",
      std::string_view("http://h\0x/", 11),
  };
  for (const auto url : cases) {
    EXPECT_EQ(NormalizeUrl(url), "") << url;
  }
}

TEST(NormalizeUrl, RetriesOnceWithoutAPortThatIsTooLarge) {
  const NormalizeCase cases[] = {
      {"http://h:99999/x", "http://h/x"},
      {"http://h:65535/x", "http://h/x"},
      {"http://h:65536", "http://h"},
      {"http://h:000000000000000080/x", "http://h/x"},
      {"http://h:99999999999999999999999999/x", "http://h/x"},
      {"http://[::1]:99999/", "http://[::1]"},
      {"http://user:pw@h:99999/p?q=1#f", "http://h/p"},
      {"http://a@b:99999/", "http://b"},
      {"http:h:99999", "http://h"},
      {"http:\\/\\h:99999?x", "http://h"},
      // No retry: the digits are no port, or the port is not all digits.
      {"http://h:99999x/", ""},
      {"http://h:99999\\x", ""},
      {"http://:99999/", ""},
      {"http://[::1:99999]/", ""},
      // The retry fixes nothing but the port.
      {"http://h h:99999/", ""},
      {"ftp://h:99999/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeUrl(c.url), c.expected) << c.url;
  }
}

struct CandidatesCase {
  std::string_view url;
  std::vector<std::string> expected;
};

TEST(NormalizeUrlCandidates, AddsTheFormWithEncodedDotsKept) {
  const CandidatesCase cases[] = {
      {"http://h/a/%2e%2e/b", {"http://h/b", "http://h/a/%2e%2e/b"}},
      {"http://h/a/%2E/", {"http://h/a", "http://h/a/%2E"}},
      {"http://h/a/%2E%2e/", {"http://h", "http://h/a/%2E%2e"}},
      {"http://h/a/.%2e/b?x#y", {"http://h/b", "http://h/a/.%2e/b"}},
      {"http://u:p@h:99999/%2e%2e/x", {"http://h/x", "http://h/%2e%2e/x"}},
      {"http://h/a%2ex", {"http://h/a%2ex"}},
      {"http://h/a/%2e/%252e", {"http://h/a/%252e"}},
      {"http://h/a/%252e/b", {"http://h/a/%252e/b"}},
      {"http://h/a?x=%2e", {"http://h/a"}},
      {"http://h/a#%2e%2e", {"http://h/a"}},
      {"http://h/a/%2f%2e%2e", {"http://h/a/%2f%2e%2e"}},
      {"http://h/%2", {"http://h/%2"}},
      {"http://h/a/%2e%2e%", {"http://h/a/%2e%2e%"}},
      // An encoded dot in the host never gives a second form.
      {"http://h%2ex/", {"http://h.x"}},
      {"http://h%2ex/a/%2e%2e/b", {"http://h.x/b"}},
      {"http://h./a/%2e%2e/b", {"http://h./b", "http://h./a/%2e%2e/b"}},
      {"ftp://h/a/%2e%2e/b", {}},
      {"%2e%2e", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeUrlCandidates(c.url), c.expected) << c.url;
  }
}

TEST(HostOfNormalizedUrl, ReadsTheHostWithoutTrailingDots) {
  const NormalizeCase cases[] = {
      {"http://h./a", "h"}, {"http://h", "h"}, {"https://[::1]/x", "[::1]"},
      {"http://...", ""},   {"http:///a", ""}, {"h/a", ""},
      {"http:/h", ""},      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostOfNormalizedUrl(c.url), c.expected) << c.url;
  }
}

TEST(HostOfNormalizedUrl, ReturnsAViewIntoTheArgument) {
  const std::string url = "https://example.com./a";
  const std::string_view host = HostOfNormalizedUrl(url);
  EXPECT_EQ(host.data(), url.data() + 8);
  EXPECT_EQ(host, "example.com");
}

}  // namespace
}  // namespace ostrel
