// SPDX-License-Identifier: Apache-2.0
#include "url/url_text_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

constexpr ReadMode kAsWritten{};
constexpr ReadMode kJoining{.joining = true};
constexpr ReadMode kThroughUserPart{.through_user_part = true};

TEST(UrlTextScanner, HostStartIsBehindTheLastAtOfTheUserPart) {
  const std::string text = "a@b@c/d@e x@y z";
  UrlTextScanner scanner(text);
  EXPECT_EQ(scanner.HostStart(0, false), text.find("c/"));
  // Asked again from inside the part already scanned.
  EXPECT_EQ(scanner.HostStart(2, false), text.find("c/"));
  EXPECT_EQ(scanner.HostStart(text.find("c/"), false), text.find("c/"));
  EXPECT_EQ(scanner.HostStart(text.find('x'), false), text.find('y'));
  EXPECT_EQ(scanner.HostStart(text.find('z'), false), text.find('z'));

  const std::string wrapped = "u\n@h";
  UrlTextScanner wrapped_scanner(wrapped);
  EXPECT_EQ(wrapped_scanner.HostStart(0, false), 0U);
  EXPECT_EQ(wrapped_scanner.HostStart(0, true), wrapped.find('h'));
}

TEST(UrlTextScanner, ClosingBracketIsSoughtWithinAWindow) {
  const std::string text = "[::1] [" + std::string(3000, 'a') + "]";
  UrlTextScanner scanner(text);
  EXPECT_EQ(scanner.FindClosingBracket(0), 4U);
  EXPECT_EQ(scanner.FindClosingBracket(text.find('[', 1)), UrlTextScanner::kNotFound);
  UrlTextScanner unclosed("x [abc");
  EXPECT_EQ(unclosed.FindClosingBracket(2), UrlTextScanner::kNotFound);
}

TEST(UrlTextScanner, TrimmingStopsAtTheFloor) {
  const std::string text = "h/a.),\n!";
  UrlTextScanner scanner(text);
  EXPECT_EQ(scanner.Trim(kAsWritten, 6, 0), 3U);
  EXPECT_EQ(scanner.Trim(kJoining, text.size(), 0), 3U);
  // Without joining, the line break is kept and stops the trimming.
  EXPECT_EQ(scanner.Trim(kAsWritten, text.size(), 0), text.size() - 1);
  EXPECT_EQ(scanner.Trim(kAsWritten, 6, 4), 4U);
  EXPECT_EQ(scanner.TrimAsWritten(6, 0), 3U);
  EXPECT_EQ(scanner.TrimAsWritten(6, 5), 5U);
}

TEST(UrlTextScanner, PunctuationEndsTheUrlOnlyBeforeATerminator) {
  // "," and the quote are terminators; ".", "!" and "?" are not.
  const std::string text = "h/a.!?x h/b.!\" h/c.,";
  UrlTextScanner scanner(text);
  std::size_t last = 0;
  EXPECT_EQ(scanner.SkipPunctuation(kAsWritten, 3, last), 6U);
  EXPECT_EQ(last, 6U);
  EXPECT_EQ(scanner.PunctuationEndAsWritten(kAsWritten, 3), 6U);
  const std::size_t quote = text.find('"');
  EXPECT_EQ(scanner.PunctuationEndAsWritten(kAsWritten, text.find("b.") + 1), quote);
  EXPECT_EQ(scanner.SkipPunctuation(kAsWritten, text.find("c.") + 1, last), text.find(','));
}

TEST(UrlTextScanner, BackslashEndsTheTextOnlyThroughAUserPart) {
  const std::string text = "h\\p q";
  UrlTextScanner scanner(text);
  EXPECT_EQ(scanner.PathEndAsWritten(kAsWritten, 0), text.find(' '));
  EXPECT_EQ(scanner.PathEndAsWritten(kThroughUserPart, 0), 1U);
  EXPECT_TRUE(UrlTextScanner::StartsRest(kAsWritten, '\\'));
  EXPECT_FALSE(UrlTextScanner::StartsRest(kThroughUserPart, '\\'));
}

TEST(UrlTextScanner, UrlTextLeavesOutLineBreaksWhenJoining) {
  const std::string text = "exa\nmple.org/\r\np";
  UrlTextScanner scanner(text);
  EXPECT_EQ(scanner.UrlText("http://", kJoining, 0, text.size()), "http://example.org/p");
  EXPECT_EQ(scanner.UrlText("https://", kAsWritten, 0, 3), "https://exa");
  EXPECT_EQ(scanner.FirstLineBreak(4, text.size()), text.find('\r'));
}

}  // namespace
}  // namespace ostrel
