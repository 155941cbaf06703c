// SPDX-License-Identifier: Apache-2.0
#include "url/url_collector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

using ::testing::ElementsAre;

constexpr std::size_t kLimit = 101;

TEST(UrlCollector, KeepsEachPublicUrlOnceUpToTheLimit) {
  UrlCollector collector(3);
  for (const char* url : {"http://a.org", "", "http://localhost/x", "http://a.org",
                          "http://10.0.0.1/x", "http://b.org"}) {
    collector.Add(url);
  }
  EXPECT_FALSE(collector.Full());
  collector.Add("http://c.org");
  EXPECT_TRUE(collector.Full());
  collector.Add("http://d.org");
  EXPECT_THAT(collector.TakeUrls(), ElementsAre("http://a.org", "http://b.org", "http://c.org"));
}

TEST(UrlCollector, WrittenUrlsAreNormalizedAndTheirAlternateFormsComeLast) {
  UrlCollector collector(kLimit);
  collector.AddWrittenUrl("http://h/a/%2e%2e/b");
  collector.AddWrittenUrl("HTTP://Example.org/");
  collector.AddWrittenUrl("ftp://example.net/x");
  collector.Add("http://h2");
  EXPECT_THAT(collector.TakeUrls(),
              ElementsAre("http://h/b", "http://example.org", "http://h2", "http://h/a/%2e%2e/b"));
}

TEST(UrlCollector, AlternateFormsAlsoRespectTheLimit) {
  UrlCollector collector(2);
  collector.AddWrittenUrl("http://h/a/%2e%2e/b");
  collector.Add("http://h2");
  EXPECT_THAT(collector.TakeUrls(), ElementsAre("http://h/b", "http://h2"));
}

TEST(UrlCollector, NormalizedPublicUrlIsEmptyForPrivateOrUnusableText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"HTTPS://H.example/p/", "https://h.example/p"},
      {"http://127.0.0.1/x", ""},
      {"http://printer.local", ""},
      {"http://", ""},
      {"mailto:a@example.org", ""},
      {"http://h.example/" + std::string(300, 'p'), "http://h.example/" + std::string(300, 'p')},
  };
  UrlCollector collector(kLimit);
  // Asked twice: the second answer comes from what the collector remembered.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases)
      EXPECT_EQ(collector.NormalizedPublicUrl(c.text), c.expected) << c.text;
  }
}

TEST(UrlCollector, RecognizesTheLastLongTextBeforeItIsBuilt) {
  const std::string rest = "h/" + std::string(300, 'a');
  UrlCollector collector(kLimit);
  EXPECT_FALSE(collector.IsLastLongText("http://", rest));
  collector.AddWrittenUrl("http://" + rest);
  collector.AddWrittenUrl("http://h/short");
  EXPECT_TRUE(collector.IsLastLongText("http://", rest));
  EXPECT_FALSE(collector.IsLastLongText("https://", rest));
  EXPECT_FALSE(collector.IsLastLongText("http://", rest + "b"));
  EXPECT_FALSE(collector.IsLastLongText("http://", "h/short"));
}

}  // namespace
}  // namespace ostrel
