// SPDX-License-Identifier: Apache-2.0
// curl's globbing of its URL arguments. The expected URLs were taken from
// curl 7.88 (-w '%{url_effective}' on file:// URLs); the last tests ask the
// curl on this machine again, on file:// URLs only, so that nothing reaches a
// network: the globbing, and the globbing of the words that the reading of
// curl's command line finds.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "filters/curl_glob.h"
#include "filters/curl_url_words.h"
#include "process_runner.h"

namespace ostrel::filters {
namespace {

using Urls = std::vector<std::string>;
using Words = std::vector<std::string>;

// The largest number a range holds, as curl's unsigned long has it.
const std::string kMaxNumber = std::to_string(std::numeric_limits<unsigned long>::max());

// The parts joined, appended piece by piece (GCC 12 at -O3 warns falsely,
// -Wrestrict, on a literal plus a string).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

std::string Repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct GlobCase {
  std::string url;
  Urls expected;
};

TEST(CurlGlobTest, ExpandsSetsAndRangesInCurlsOrder) {
  const std::vector<GlobCase> cases = {
      {"http://{a,b}.example/", {"http://a.example/", "http://b.example/"}},
      {"x/{a,b}[1-2]", {"x/a1", "x/a2", "x/b1", "x/b2"}},
      {"x/{a,}{,b}", {"x/a", "x/ab", "x/", "x/b"}},
      {"x/[a-c]", {"x/a", "x/b", "x/c"}},
      {"x/[a-z:12]", {"x/a", "x/m", "x/y"}},
      {"x/[Z-a:3]", {"x/Z", "x/]", "x/`"}},
      {"x/[8-11]", {"x/8", "x/9", "x/10", "x/11"}},
      {"x/[1-10:3]", {"x/1", "x/4", "x/7", "x/10"}},
      {"x/[1-10: +4]", {"x/1", "x/5", "x/9"}},
      {"x/[1- 2]", {"x/1", "x/2"}},
      {"x/[1-1]", {"x/1"}},
      {"x/[08-10]", {"x/08", "x/09", "x/10"}},
      {"x/[001-2]", {"x/001", "x/002"}},
      {"x/[0-2]", {"x/0", "x/1", "x/2"}},
      {"x/\\{a\\}\\[1-2\\]", {"x/{a}[1-2]"}},
      {"x/a\\b{c}", {"x/a\\bc"}},
      {"x/{a\\,b,c\\}}", {"x/a,b", "x/c}"}},
      {"x/{a\\[1\\]}", {"x/a[1]"}},
      {"x/[]{a}", {"x/[]a"}},
      {"http://[::1]:80/{a,b}", {"http://[::1]:80/a", "http://[::1]:80/b"}},
      {"http://[fe80::1%25eth0]/[1-2]", {"http://[fe80::1%25eth0]/1", "http://[fe80::1%25eth0]/2"}},
      // A count that wraps to zero in curl's arithmetic gives one URL.
      {Cat({"x/[0-", kMaxNumber, "]"}), {"x/0"}},
      {Cat({"x/[0-", kMaxNumber, ":", kMaxNumber, "]"}), {"x/0", Cat({"x/", kMaxNumber})}},
      // 99 pieces, curl's most.
      {Cat({"x", Repeated("{a}", 98)}), {Cat({"x", Repeated("a", 98)})}},
  };
  for (const GlobCase& test : cases) {
    EXPECT_EQ(ExpandCurlGlob(test.url, kMaxCurlGlobUrls), test.expected) << test.url;
  }
}

TEST(CurlGlobTest, NothingForAUrlCurlLeavesAsItIs) {
  for (const std::string_view url : {"", "http://example.com/a?b=c", "http://[::1]/", "x/[]",
                                     "http://[fe80::1%eth0]/", "a\\b"}) {
    EXPECT_EQ(ExpandCurlGlob(url, kMaxCurlGlobUrls), Urls{}) << url;
  }
}

TEST(CurlGlobTest, NothingForAGlobCurlRejects) {
  const std::vector<std::string> urls = {
      "x/{}",
      "x/{a",
      "x/a}",
      "x/a]",
      "x/[1-3",
      "x/{a,b}}",
      "x/[1-3]]",
      "x/{a{b}}",
      "x/{a,[1-2]}",
      "x/{a]}",
      "x/\\{a,b}",
      "x/[z-a]",
      "x/[a-{]",
      "x/[a-a:2]",
      "x/[a-]]",
      "x/[a-c:2a]",
      "x/[a-c:0]",
      "x/[1-1:2]",
      "x/[5-1]",
      "x/[1-3:0]",
      "x/[1-3:]",
      "x/[1-10:-3]",
      "x/[1 -3]",
      "x/[1-3a]",
      "x/[-1]",
      "x/[!-3]",
      "http://[1:2:3]/",
      Cat({"x/[1-", kMaxNumber, "0]"}),
      // curl's count of URLs overflows.
      Cat({"x/[1-", kMaxNumber, "][1-2]"}),
      // 100 pieces.
      Cat({"x", Repeated("{a}", 99)}),
  };
  for (const std::string& url : urls) {
    EXPECT_EQ(ExpandCurlGlob(url, kMaxCurlGlobUrls), Urls{}) << url;
  }
}

TEST(CurlGlobTest, KeepsTheFirstUrlsUpToTheBound) {
  const Urls urls = ExpandCurlGlob("x/[1-100]", kMaxCurlGlobUrls);
  ASSERT_EQ(urls.size(), kMaxCurlGlobUrls);
  EXPECT_EQ(urls.front(), "x/1");
  EXPECT_EQ(urls.back(), Cat({"x/", std::to_string(kMaxCurlGlobUrls)}));
  // About as many URLs as an unsigned long counts, of which three are made.
  const std::string half = std::to_string(std::numeric_limits<unsigned long>::max() / 2);
  EXPECT_EQ(ExpandCurlGlob(Cat({"x/[1-", half, "]{a,b}"}), 3), (Urls{"x/1a", "x/1b", "x/2a"}));
  EXPECT_EQ(ExpandCurlGlob("x/{a,b,c}", 0), Urls{});
}

// The machine's curl, asked to print the URL of every transfer it makes. The
// URLs are file:// ones of a folder that does not exist, and --proto =file
// refuses every other scheme, so curl opens no network connection and reads
// no file.
constexpr std::string_view kFilePrefix = "file:///nonexistent-ostrel-dir/";

testing::ProcessResult RunCurl(const Words& args) {
  Words all = {"-q", "--proto", "=file", "-s", "-w", "%{url_effective}\\n"};
  all.insert(all.end(), args.begin(), args.end());
  return testing::RunProcess("curl", all, "");
}

Urls Lines(const std::string& text) {
  Urls lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// curl's exit status for a URL it cannot read, a rejected glob among them.
constexpr int kCurlMalformedUrl = 3;

TEST(CurlGlobDifferentialTest, MatchesTheMachinesCurl) {
  if (!RunCurl({"--version"}).started) GTEST_SKIP() << "no curl here";
  const std::vector<std::string> globs = {
      "{a,b}[1-3]",
      "{a,}{,b}",
      "[a-z:5]",
      "[Z-a]",
      "[x-~:3]",
      "{a,b}[x-~:3]",
      "[1-10:3]",
      "[1-10: +4]",
      "[1- 3]",
      "[08-10]",
      "[001-5]",
      "[0-10]",
      "\\{a\\}",
      "\\[1-2\\]",
      "{a\\,b,c}",
      "a\\b{c}",
      "{a\\}b,c}",
      "[]{a}",
      "[::1]{a,b}",
      "[fe80::1%25eth0]{a}",
      "[::1%25]{a}",
      "[::1%]{a}",
      "[fe80::1%eth0]{a}",
      "[v1.a]{a}",
      "[::1%a/b]{a}",
      "[::1%a@b]{a}",
      "[::1%a:b]{a}",
      "[::1%123456789012345]{a}",
      "[::1%1234567890123456]{a}",
      "[::1%25123456789012345]{a}",
      "[1:2:3]",
      "{}",
      "{a",
      "a}",
      "a]",
      "[1-3",
      "{a{b}}",
      "{a[1-2]}",
      "[z-a]",
      "[a-{]",
      "[a-a:2]",
      "[1-1:2]",
      "[5-1]",
      "[1-3:0]",
      "[1-3:]",
      "[1-10:-3]",
      "[1 -3]",
      "\\{a,b}",
      "[a-]]",
      "[1-3a]",
      "[!-3]",
      "{a,b}}",
      "[0-18446744073709551615]",
      "[1-4294967296][1-4294967296]",
      Repeated("{a}", 98),
      Repeated("{a}", 99),
  };
  for (const std::string& glob : globs) {
    const std::string url = Cat({kFilePrefix, glob});
    const testing::ProcessResult curl = RunCurl({url});
    Urls ours = ExpandCurlGlob(url, kMaxCurlGlobUrls);
    if (ours.empty() && curl.status != kCurlMalformedUrl) ours = {url};
    EXPECT_EQ(Lines(curl.out), ours) << glob << ": curl exits " << curl.status;
  }
}

TEST(CurlUrlWordsDifferentialTest, MatchesTheMachinesCurl) {
  if (!RunCurl({"--version"}).started) GTEST_SKIP() << "no curl here";
  const std::string a = Cat({kFilePrefix, "a"});
  const std::string b = Cat({kFilePrefix, "b"});
  const std::string v = Cat({kFilePrefix, "value"});
  const std::vector<Words> cases = {
      {a, b},
      {"-H", v, "-d", v, "-A", v, "-e", v, "-X", "GET", a},
      {"-sSLo", "/dev/null", a, "-Ho", v, b},
      {"-o", "/dev/null", "--url", a, "--header", v, b},
      {"--max-t", "5", "--user-ag", v, "--URL", a},
      {"--no-buffer", "--data-raw", v, "--write-out", "%{url_effective}\\n", a},
      {"-g", Cat({a, "{x}"}), "--globoff", Cat({b, "[1-2]"})},
      {"-gs", "--no-globoff", Cat({b, "[1-2]"})},
      {"--", a, b},
  };
  for (const Words& args : cases) {
    Words words = {"curl"};
    words.insert(words.end(), args.begin(), args.end());
    const CurlUrlWords found = FindCurlUrlWords(words);
    Urls ours;
    for (const std::size_t index : found.indices) {
      Urls expanded = found.globbing ? ExpandCurlGlob(words[index], kMaxCurlGlobUrls) : Urls{};
      if (expanded.empty()) expanded = {words[index]};
      ours.insert(ours.end(), expanded.begin(), expanded.end());
    }
    EXPECT_EQ(Lines(RunCurl(args).out), ours) << ::testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace ostrel::filters
