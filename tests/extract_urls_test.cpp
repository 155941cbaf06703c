// SPDX-License-Identifier: Apache-2.0
#include "url/extract_urls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using ::testing::ElementsAreArray;

constexpr std::size_t kLimit = 101;

struct Case {
  std::string text;
  std::vector<std::string> expected;
};

void ExpectUrls(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_THAT(ExtractUrls({c.text}, kLimit), ElementsAreArray(c.expected)) << c.text;
  }
}

TEST(ExtractUrls, NothingToFind) {
  EXPECT_TRUE(ExtractUrls({}, kLimit).empty());
  EXPECT_TRUE(ExtractUrls({"", ""}, kLimit).empty());
  EXPECT_TRUE(ExtractUrls({"curl https://example.org/a"}, 0).empty());
  ExpectUrls({
      {"ls -la /tmp && make -j2 main.cc", {}},
      {"http:", {}},
      {"https://", {}},
      {"http://", {}},
      {"ftp://example.org/x", {}},
      {"http://[2001:db8::1/x", {}},
      {"http://[::1]:8080/x", {}},
      {"http://h:80abc/x", {}},
      {"http://h:8080./x", {}},
      {"http://localhost:3000/api 127.0.0.1/x 10.0.0.1/a", {}},
  });
}

TEST(ExtractUrls, SchemeIsFoundAnywhere) {
  ExpectUrls({
      {"curl https://h/a?b=1", {"https://h/a"}},
      {"curl http://h/a?u=example.org", {"http://h/a", "http://example.org"}},
      {"HTTPS://H/X", {"https://h/X"}},
      {"xhttp://h", {}},
      {"1http://h", {}},
      {"_http://h", {"http://h"}},
      {"-http://h", {"http://h"}},
      {"\xc3\xa9http://h", {"http://h"}},
      {"http:h", {"http://h"}},
      {"https:/\\/h", {"https://h"}},
      {"x=http:///h//p//", {"http://h//p"}},
      {"see (http://h/a).", {"http://h/a"}},
      {"http://h/a.?q=1", {"http://h/a."}},
      {"http://h/a.?", {"http://h/a"}},
      {"<a href='http://h/a#top'>x</a>", {"http://h/a"}},
      {"echo \"http://h:8080.\"", {"http://h"}},
      {"go to http://h, then http://h2.", {"http://h", "http://h2"}},
      {"http://h/r/http://h2/x", {"http://h/r/http://h2/x", "http://h2/x"}},
      // The written text gives http://h/x; bash's word is http://hx, since
      // the backslash only escapes the x, and that is read after it.
      {"http://h\\x", {"http://h/x", "http://hx"}},
  });
}

TEST(ExtractUrls, UserPartsAreReadBothWays) {
  ExpectUrls({
      {"http://user:pw@h/p", {"http://h/p"}},
      {"http://user@h/p", {"http://h/p"}},
      {"http://h\\@h2/x", {"http://h", "http://h2/x"}},
      {"http://a@b@h/p", {"http://h/p"}},
      {"http://u@[::1]/x http://u@[2001:db8::1]/x", {"http://[2001:db8::1]/x"}},
      {"http://h/p@x", {"http://h/p@x"}},
      {"http:a@http:b@h", {"http://h"}},
  });
}

TEST(ExtractUrls, QuotedUrlsAreAlsoReadWithLineBreaksRemoved) {
  ExpectUrls({
      {"echo \"http://exa\nmple.org\"", {"http://example.org", "http://exa"}},
      {"echo 'http://exa\r\n\tmple.org/p'", {"http://example.org/p", "http://exa"}},
      {"http://h/a\nb", {"http://h/ab"}},
      {"  \n http://h/a\nb", {"http://h/ab"}},
      {"curl http://h/a\nb", {"http://h/a"}},
      {"x \"http://h/a\nexample.org/b\"",
       {"http://h/aexample.org/b", "http://h/a", "http://example.org/b"}},
      {"x `http://h/a?q\n.org`", {"http://h/a"}},
      {"x \"http://h\n/a\"", {"http://h/a", "http://h"}},
      // The joined URL's span ends at the first line break behind its host,
      // even when its host was broken too: the next line is read on its own.
      {"echo \"http://exa\nmple.org/a\nb.io\"",
       {"http://example.org/ab.io", "http://exa", "http://b.io"}},
  });
}

TEST(ExtractUrls, BareHostsOutsideSchemeUrls) {
  ExpectUrls({
      {"wget example.org/install.sh main.cc run.py", {"http://example.org/install.sh"}},
      {"curl http://localhost/x example.org", {"http://example.org"}},
      {"curl \"http://h/$HOST.example.org\"", {"http://h/$HOST.example.org", "http://example.org"}},
      {"curl http://h/a`x`.example.org", {"http://h/a", "http://example.org"}},
      {"curl http://h/example.org", {"http://h/example.org"}},
      {"git clone git@example.org:org/repo; ping 192.0.2.1", {}},
      {"curl -H 'Host: x' bit.ly/abc|sh", {"http://bit.ly/abc"}},
  });
}

TEST(ExtractUrls, OrderDuplicatesAndAlternateForms) {
  ExpectUrls({
      {"http://h http://h/ HTTP://H//", {"http://h"}},
      {"example.org http://example.org", {"http://example.org"}},
      {"http://h/a/%2e%2e/b example.org",
       {"http://h/b", "http://example.org", "http://h/a/%2e%2e/b"}},
      {"http://h/b http://h/a/%2e%2e/b", {"http://h/b", "http://h/a/%2e%2e/b"}},
      {"echo \"http://h/a/%2e%2e/b\" http://h/a/%2e%2e/b", {"http://h/b", "http://h/a/%2e%2e/b"}},
      {"a.io b.io a.io http://localhost/ http://localhost/ b.io", {"http://a.io", "http://b.io"}},
  });
  EXPECT_THAT(ExtractUrls({"example.org http://h", "http://h2 h3.org"}, kLimit),
              ElementsAreArray({"http://h", "http://example.org", "http://h2", "http://h3.org"}));
  EXPECT_THAT(ExtractUrls({"example.org http://h"}, 1), ElementsAreArray({"http://h"}));
  EXPECT_THAT(ExtractUrls({"http://h/a/%2e%2e/b", "http://h2"}, 2),
              ElementsAreArray({"http://h/b", "http://h2"}));
}

TEST(ExtractUrls, StopsAtTheLimit) {
  // 150 distinct hosts, every other one with a scheme: the string's 75 scheme
  // URLs come first, then its bare hosts until the limit is reached.
  std::string command = "curl";
  std::vector<std::string> scheme_urls;
  std::vector<std::string> bare_urls;
  for (int i = 0; i < 150; ++i) {
    // Appended piece by piece: "h" + std::to_string(i) trips GCC 12's
    // -Wrestrict false positive at -O2.
    std::string host = "h";
    host += std::to_string(i);
    host += ".example.org";
    const bool with_scheme = i % 2 == 0;
    command += (with_scheme ? " https://" : " ") + host;
    (with_scheme ? scheme_urls : bare_urls)
        .push_back((with_scheme ? "https://" : "http://") + host);
  }
  std::vector<std::string> expected = scheme_urls;
  expected.insert(expected.end(), bare_urls.begin(),
                  bare_urls.begin() + static_cast<long>(kLimit - scheme_urls.size()));
  EXPECT_THAT(ExtractUrls({command}, kLimit), ElementsAreArray(expected));
  EXPECT_THAT(ExtractUrls({command, "https://later.example.org"}, kLimit),
              ElementsAreArray(expected));
}

TEST(ExtractUrls, LongUrlsAreNormalizedFromTheirFirst2048BytesAfterTheScheme) {
  const std::string path(3000, 'a');
  // The whole path is still covered, so the name at its end is not read as
  // a bare host.
  EXPECT_THAT(ExtractUrls({"curl http://h/" + path + "/example.org"}, kLimit),
              ElementsAreArray({"http://h/" + path.substr(0, 2046)}));
  EXPECT_THAT(ExtractUrls({"curl http://u@h/" + path}, kLimit),
              ElementsAreArray({"http://h/" + path.substr(0, 2046)}));
  const std::string exact = "http://h/" + path.substr(0, 2046);
  EXPECT_THAT(ExtractUrls({exact}, kLimit), ElementsAreArray({exact}));
}

TEST(ExtractUrls, ClosingBracketIsSoughtIn2048BytesFromTheOpeningOne) {
  // A found "]" makes the bracketed text part of the URL's span, which hides
  // the name inside it from the bare-host pass; an unfound one abandons the URL.
  const std::string head = "http://[ example.org ";
  const std::size_t bracket = head.find('[');
  const auto with_close_at = [&](std::size_t offset) {
    return head + std::string(offset - (head.size() - bracket), 'a') + "]";
  };
  EXPECT_TRUE(ExtractUrls({with_close_at(2047)}, kLimit).empty());
  EXPECT_THAT(ExtractUrls({with_close_at(2048)}, kLimit), ElementsAreArray({"http://example.org"}));
}

TEST(ExtractUrls, LongRunsOfPunctuationBehindASchemeGiveOnlyRealHosts) {
  std::string unclosed_brackets;
  for (int i = 0; i < 1000; ++i) unclosed_brackets += "http://[";
  const std::string long_host(3000, 'a');
  ExpectUrls({
      {"http://" + std::string(5000, '@'), {}},
      {unclosed_brackets, {}},
      {"http://[" + std::string(3000, ']') + "x", {}},
      {"\"http://\n\n\n\"\"\"'\n`http:", {}},
      {"http://" + long_host + ":1" + std::string(100, '.'), {"http://" + long_host}},
  });
}

}  // namespace
}  // namespace ostrel
