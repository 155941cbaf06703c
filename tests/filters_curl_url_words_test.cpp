// SPDX-License-Identifier: Apache-2.0
// The finding of the URL arguments among a curl command's words, as curl
// 7.88 reads them. The test against the machine's curl is with the globbing
// tests (filters_curl_glob_test.cpp), which it shares.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "filters/curl_url_words.h"

namespace ostrel::filters {
namespace {

using Words = std::vector<std::string>;

struct WordsCase {
  Words words;
  std::vector<std::size_t> urls;
  bool globbing = true;
};

TEST(CurlUrlWordsTest, FindsOperandsAndUrlValues) {
  const std::vector<WordsCase> cases = {
      {{"curl", "http://a/"}, {1}},
      {{"/usr/bin/curl", "http://a/", "http://b/"}, {1, 2}},
      {{"curl", "-o", "out", "-H", "X: y", "-d", "d", "-X", "POST", "http://a/"}, {9}},
      {{"curl", "-u", "u:p", "-A", "agent", "-e", "http://referer/", "-b", "c", "-F", "f=1", "-w",
        "%{url_effective}", "-x", "http://proxy/", "http://a/"},
       {15}},
      {{"curl", "--data-urlencode", "a=b", "--header", "h", "--max-time", "5", "http://a/"}, {7}},
      {{"curl", "-sSLo", "file", "http://a/"}, {3}},
      {{"curl", "-sofile", "http://a/"}, {2}},
      {{"curl", "-sS", "http://a/"}, {2}},
      {{"curl", "--url", "http://a/", "http://b/"}, {2, 3}},
      {{"curl", "--url", "-x"}, {2}},
      {{"curl", "--", "-x", "--url"}, {2, 3}},
      // Long names in any case, and cut to a prefix that names one option.
      {{"curl", "--URL", "http://a/"}, {2}},
      {{"curl", "--max-t", "5", "--user-ag", "agent", "http://a/"}, {5}},
      {{"curl", "--no-buffer", "--no-progress-meter", "http://a/"}, {3}},
      // curl stops at an option it does not know or cannot tell; the words
      // after it are still looked at.
      {{"curl", "--frobnicate", "http://a/"}, {2}},
      {{"curl", "--out", "file", "http://a/"}, {2, 3}},
      {{"curl", "--no-output", "file", "http://a/"}, {2, 3}},
      {{"curl", "-o"}, {}},
      {{"wget", "http://a/"}, {}},
      {{"curlx", "http://a/"}, {}},
      {{"curl"}, {}},
  };
  for (const WordsCase& test : cases) {
    const CurlUrlWords found = FindCurlUrlWords(test.words);
    EXPECT_EQ(found.indices, test.urls) << ::testing::PrintToString(test.words);
    EXPECT_TRUE(found.globbing) << ::testing::PrintToString(test.words);
  }
}

TEST(CurlUrlWordsTest, GlobOffByOperation) {
  const std::vector<WordsCase> cases = {
      {{"curl", "-g", "http://a/{b}"}, {2}, false},
      {{"curl", "http://a/{b}", "--globoff"}, {1}, false},
      {{"curl", "-sgL", "http://a/{b}"}, {2}, false},
      {{"curl", "--glob", "http://a/{b}"}, {2}, false},
      {{"curl", "-g", "--no-globoff", "http://a/{b}"}, {3}, true},
      {{"curl", "-o", "-g", "http://a/{b}"}, {3}, true},
      // --next starts an operation of its own options, once this one has a URL.
      {{"curl", "-g", "http://a/", "--next", "http://b/{c}"}, {2, 4}, true},
      {{"curl", "-g", "http://a/", "-:", "-g", "http://b/"}, {2, 5}, false},
      {{"curl", "-g", "--next", "http://b/{c}"}, {3}, false},
  };
  for (const WordsCase& test : cases) {
    const CurlUrlWords found = FindCurlUrlWords(test.words);
    EXPECT_EQ(found.indices, test.urls) << ::testing::PrintToString(test.words);
    EXPECT_EQ(found.globbing, test.globbing) << ::testing::PrintToString(test.words);
  }
}

}  // namespace
}  // namespace ostrel::filters
