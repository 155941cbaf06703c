// SPDX-License-Identifier: Apache-2.0
#include "protocol/request.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::protocol {
namespace {

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

Request MakeRequest(std::vector<std::string> urls) {
  Request request;
  request.agent = "claude";
  request.tool = "bash";
  request.urls = std::move(urls);
  return request;
}

TEST(SerializeRequest, WritesCompactJsonWithSortedKeys) {
  struct Case {
    Request request;
    std::string_view text;
  };
  Request with_more = MakeRequest({"https://h/x"});
  with_more.more = true;
  Request empty_names = MakeRequest({"https://h/x"});
  empty_names.agent.clear();
  empty_names.tool.clear();
  const Case cases[] = {
      {MakeRequest({"https://h/x"}),
       R"({"agent":"claude","tool":"bash","urls":["https://h/x"],"v":1})"},
      {with_more, R"({"agent":"claude","more":true,"tool":"bash","urls":["https://h/x"],"v":1})"},
      {empty_names, R"({"agent":"","tool":"","urls":["https://h/x"],"v":1})"},
      {MakeRequest({"https://a/", "https://b/"}),
       R"({"agent":"claude","tool":"bash","urls":["https://a/","https://b/"],"v":1})"},
      {MakeRequest({}), R"({"agent":"claude","tool":"bash","urls":[],"v":1})"},
      {MakeRequest({"q\"b\\\n\t\x01\x1f\x7f"}),
       R"({"agent":"claude","tool":"bash","urls":["q\"b\\\n\t\u0001\u001f)"
       "\x7f"
       R"("],"v":1})"},
      {MakeRequest({"https://\xc3\xa9.example/\xe2\x82\xac"}),
       R"({"agent":"claude","tool":"bash","urls":["https://)"
       "\xc3\xa9.example/\xe2\x82\xac"
       R"("],"v":1})"},
      {MakeRequest({"a\xff"
                    "b\xc3"}),
       R"({"agent":"claude","tool":"bash","urls":["a)"
       "\xef\xbf\xbd"
       "b"
       "\xef\xbf\xbd"
       R"("],"v":1})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SerializeRequest(c.request), c.text);
  }
}

// The request a caller gets is already within the wire's limits.
TEST(BuildRequest, GivesABoundedRequest) {
  const Request over =
      BuildRequest(std::string(kMaxAgentBytes + 1, 'a'), "bash",
                   std::vector<std::string>(kUrlsToFind, std::string(kMaxUrlBytes + 1, 'u')));
  EXPECT_EQ(over.version, kProtocolVersion);
  EXPECT_EQ(over.agent, std::string(kMaxAgentBytes, 'a'));
  EXPECT_EQ(over.tool, "bash");
  EXPECT_EQ(over.urls, std::vector<std::string>(kMaxUrls, std::string(kMaxUrlBytes, 'u')));
  EXPECT_TRUE(over.more);

  EXPECT_EQ(SerializeRequest(BuildRequest("claude", "Bash", {"https://h/x"})),
            R"({"agent":"claude","tool":"Bash","urls":["https://h/x"],"v":1})");
}

TEST(ClampRequestForWire, CutsNamesAndUrlsAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t kept;  // bytes left once cut to the agent's limit
  };
  const Case agent_cases[] = {
      {std::string(kMaxAgentBytes, 'a'), kMaxAgentBytes},
      {std::string(kMaxAgentBytes + 1, 'a'), kMaxAgentBytes},
      {Repeat("\xc3\xa9", 33), 64},          // two-byte characters: cut at 64
      {Repeat("\xe2\x82\xac", 22), 63},      // three-byte characters: cut at 63
      {Repeat("\xf0\x9f\x98\x80", 17), 64},  // four-byte characters: cut at 64
      {"a" + std::string(70, '\x80'), 0},    // only continuation bytes after the first
      {"", 0},
  };
  for (const Case& c : agent_cases) {
    Request request = MakeRequest({});
    request.agent = c.text;
    ClampRequestForWire(request);
    EXPECT_EQ(request.agent, c.text.substr(0, c.kept)) << c.text;
    EXPECT_FALSE(request.more);
  }

  Request request = MakeRequest({std::string(3000, 'u'), std::string(kMaxUrlBytes, 'w')});
  request.tool = std::string(300, 't');
  ClampRequestForWire(request);
  EXPECT_EQ(request.tool, std::string(kMaxToolBytes, 't'));
  EXPECT_EQ(request.urls, (std::vector<std::string>{std::string(kMaxUrlBytes, 'u'),
                                                    std::string(kMaxUrlBytes, 'w')}));
  EXPECT_FALSE(request.more);
}

TEST(ClampRequestForWire, KeepsTheFirstHundredUrls) {
  std::vector<std::string> urls;
  for (std::size_t i = 0; i <= kMaxUrls; ++i) {
    urls.push_back("https://h/" + std::to_string(i));
  }
  Request over = MakeRequest(urls);
  ClampRequestForWire(over);
  EXPECT_TRUE(over.more);
  EXPECT_EQ(over.urls, std::vector<std::string>(urls.begin(), urls.end() - 1));
  EXPECT_NE(SerializeRequest(over).find(R"("more":true)"), std::string::npos);

  urls.pop_back();
  Request exact = MakeRequest(urls);
  ClampRequestForWire(exact);
  EXPECT_FALSE(exact.more);
  EXPECT_EQ(exact.urls, urls);
  EXPECT_EQ(SerializeRequest(exact).find("more"), std::string::npos);
}

// A request whose serialization is exactly `size` bytes, built from URLs of
// quotation marks, which escape to twice their length, so that the line limit
// can be reached within the URL limits.
Request RequestOfSerializedSize(std::size_t size) {
  constexpr std::size_t kQuotedUrlBytes = 2 * kMaxUrlBytes + 3;  // quotes and comma
  Request request = MakeRequest({});
  std::size_t length = SerializeRequest(request).size() - 1;  // as if a comma came first
  while (size - length > kQuotedUrlBytes) {
    request.urls.push_back(std::string(kMaxUrlBytes, '"'));
    length += kQuotedUrlBytes;
  }
  const std::size_t rest = size - length - 3;
  request.urls.push_back(std::string(rest / 2, '"') + std::string(rest % 2, 'a'));
  return request;
}

TEST(ClampRequestForWire, DropsLastUrlsUntilTheLineFits) {
  Request fits = RequestOfSerializedSize(kMaxRequestLineBytes - 1);
  ASSERT_EQ(SerializeRequest(fits).size(), kMaxRequestLineBytes - 1);
  const std::vector<std::string> fitting_urls = fits.urls;
  ClampRequestForWire(fits);
  EXPECT_FALSE(fits.more);
  EXPECT_TRUE(fits.urls == fitting_urls);

  Request over = RequestOfSerializedSize(kMaxRequestLineBytes);
  ASSERT_EQ(SerializeRequest(over).size(), kMaxRequestLineBytes);
  std::vector<std::string> kept_urls = over.urls;
  kept_urls.pop_back();
  ClampRequestForWire(over);
  EXPECT_TRUE(over.more);
  EXPECT_TRUE(over.urls == kept_urls);
}

// The first drop adds the "more" member, which can make a second drop needed:
// the line must fit with it, yet no URL more than needed may go.
TEST(ClampRequestForWire, KeepsAsManyUrlsAsFitWithTheMoreMember) {
  constexpr std::string_view kShortUrl = "a";  // 4 bytes with quotes and comma
  for (std::size_t size : {kMaxRequestLineBytes, kMaxRequestLineBytes + 3,
                           kMaxRequestLineBytes + 20, kMaxRequestLineBytes + 5000}) {
    Request request = RequestOfSerializedSize(size - 4);
    request.urls.emplace_back(kShortUrl);
    ASSERT_EQ(SerializeRequest(request).size(), size);
    const std::vector<std::string> urls = request.urls;
    ClampRequestForWire(request);
    ASSERT_TRUE(request.more) << size;
    ASSERT_FALSE(request.urls.empty()) << size;
    EXPECT_LE(SerializeRequest(request).size() + 1, kMaxRequestLineBytes) << size;
    request.urls.push_back(urls[request.urls.size()]);
    EXPECT_GT(SerializeRequest(request).size() + 1, kMaxRequestLineBytes) << size;
  }
}

// The largest request the earlier bounds allow: control bytes escape to six
// bytes each, so most URLs have to go.
TEST(ClampRequestForWire, BoundsARequestOfEscapedUrls) {
  Request request = MakeRequest(std::vector<std::string>(kMaxUrls + 1, std::string(3000, '\x01')));
  ClampRequestForWire(request);
  EXPECT_TRUE(request.more);
  EXPECT_FALSE(request.urls.empty());
  EXPECT_LE(SerializeRequest(request).size() + 1, kMaxRequestLineBytes);
  request.urls.push_back(request.urls.front());
  EXPECT_GT(SerializeRequest(request).size() + 1, kMaxRequestLineBytes);
}

}  // namespace
}  // namespace ostrel::protocol
