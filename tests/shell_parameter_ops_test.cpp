// SPDX-License-Identifier: Apache-2.0
// The string operations of ${…}: glob matching, removal and replacement of
// patterns, case changes and substrings. The expected values were taken
// from /bin/bash 5.2 in the C locale, with the pattern and the replacement
// given as unquoted expansions (so that a backslash escapes the next byte,
// as in the patterns the expander makes).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/parameter_ops.h"
#include "shell/syntax.h"

namespace ostrel::shell {
namespace {

TEST(GlobMatches, MatchesAsBashMatches) {
  const struct {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  } cases[] = {
      {"abc", "abc", true},
      {"a*", "abc", true},
      {"*c", "abc", true},
      {"*b*", "abc", true},
      {"a?c", "abc", true},
      {"a?c", "ab", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"a\\*b", "a*b", true},
      {"a\\*b", "axb", false},
      {"a\\?b", "a?b", true},
      {"a\\\\b", "a\\b", true},
      {"\\a", "a", true},
      {"\\", "\\", true},
      {"a\\", "a\\", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[!abc]", "d", true},
      {"[^abc]", "d", true},
      {"[!abc]", "a", false},
      {"[a-c]", "b", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[]]", "]", true},
      {"[]a]", "a", true},
      {"[!]]", "]", false},
      {"[!]]", "x", true},
      {"[c-a]", "b", false},
      {"[a-c-e]", "e", true},
      {"[a-c-e]", "d", false},
      {"[a-c-e]", "-", true},
      {"[", "[", true},
      {"[a", "[a", true},
      {"[a", "a", false},
      {"[]", "[]", true},
      {"[!]", "[!]", true},
      {"[^]", "^", false},
      {"[ab", "[ab", true},
      {"\\[a]", "[a]", true},
      {"[[:alpha:]]", "a", true},
      {"[[:alpha:]]", "1", false},
      {"[[:digit:]]", "1", true},
      {"[[:word:]]", "_", true},
      {"[[:alnum:]]", "x", true},
      {"[[:space:]]", " ", true},
      {"[[:blank:]]", "\t", true},
      {"[[:upper:]]", "B", true},
      {"[[:lower:]]", "B", false},
      {"[[:punct:]]", "!", true},
      {"[[:xdigit:]]", "f", true},
      {"[[:xdigit:]]", "g", false},
      {"[[:cntrl:]]", "\x01", true},
      {"[[:graph:]]", "~", true},
      {"[[:print:]]", " ", true},
      {"[[:graph:]]", " ", false},
      {"[[:foo:]]", "a", false},
      {"[[:foo:]x]", "x", true},
      {"[[:alpha:]", "a", false},
      {"[[:alpha:]", "[a", true},
      {"[[:alpha:", "[[:alpha:", true},
      {"[[:ALPHA:]]", "a", false},
      {"[[:alpha:][:digit:]c]", "c", true},
      {"[[:alpha:][:digit:]c]", "1", true},
      {"[[:alpha:]]]", "a]", true},
      {"[[:alpha:]-z]", "-", true},
      {"[\\]]", "]", true},
      {"[\\\\]", "\\", true},
      {"[a\\-c]", "-", true},
      {"[a\\-c]", "b", false},
      {"[[=a=]]", "a", true},
      {"[[.a.]]", "a", true},
      {"[[.a.]-c]", "b", true},
      {"[[=a=]-c]", "b", false},
      {"[A-z]", "_", true},
      {"?", "/", true},
      {"*x", ".x", true},
      {"a*b", "a/b", true},
      {"[a-]b]", "-b]", true},
      {"?", "\xc3\xa9", false},
      {"??", "\xc3\xa9", true},
      {"[\x80-\xff]", "\xe9", true},
      {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true},
      {"*bc", "abcabc", true},
      {"*bc", "abcabd", false},
      {"m*iss*ppi", "mississippi", true},
      {"m*iss*x*", "mississippi", false},
      {"&", "&", true},
      {"a\\&", "a&", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobMatches(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(RemovePattern, RemovesAsBashRemoves) {
  const struct {
    std::string_view value;
    std::string_view pattern;
    ParameterOp op;
    std::string_view result;
  } cases[] = {
      {"abcabc", "*b", ParameterOp::kRemoveShortPrefix, "cabc"},
      {"abcabc", "*b", ParameterOp::kRemoveLongPrefix, "c"},
      {"abcabc", "*b", ParameterOp::kRemoveShortSuffix, "abcabc"},
      {"abcabc", "*b", ParameterOp::kRemoveLongSuffix, "abcabc"},
      {"abcabc", "a", ParameterOp::kRemoveShortPrefix, "bcabc"},
      {"abcabc", "a", ParameterOp::kRemoveLongPrefix, "bcabc"},
      {"abcabc", "a", ParameterOp::kRemoveShortSuffix, "abcabc"},
      {"abcabc", "a", ParameterOp::kRemoveLongSuffix, "abcabc"},
      {"abcabc", "x", ParameterOp::kRemoveShortPrefix, "abcabc"},
      {"abcabc", "x", ParameterOp::kRemoveLongPrefix, "abcabc"},
      {"abcabc", "x", ParameterOp::kRemoveShortSuffix, "abcabc"},
      {"abcabc", "x", ParameterOp::kRemoveLongSuffix, "abcabc"},
      {"abcabc", "", ParameterOp::kRemoveShortPrefix, "abcabc"},
      {"abcabc", "", ParameterOp::kRemoveLongPrefix, "abcabc"},
      {"abcabc", "", ParameterOp::kRemoveShortSuffix, "abcabc"},
      {"abcabc", "", ParameterOp::kRemoveLongSuffix, "abcabc"},
      {"abcabc", "*", ParameterOp::kRemoveShortPrefix, "abcabc"},
      {"abcabc", "*", ParameterOp::kRemoveLongPrefix, ""},
      {"abcabc", "*", ParameterOp::kRemoveShortSuffix, "abcabc"},
      {"abcabc", "*", ParameterOp::kRemoveLongSuffix, ""},
      {"abcabc", "?", ParameterOp::kRemoveShortPrefix, "bcabc"},
      {"abcabc", "?", ParameterOp::kRemoveLongPrefix, "bcabc"},
      {"abcabc", "?", ParameterOp::kRemoveShortSuffix, "abcab"},
      {"abcabc", "?", ParameterOp::kRemoveLongSuffix, "abcab"},
      {"abcabc", "*c", ParameterOp::kRemoveShortPrefix, "abc"},
      {"abcabc", "*c", ParameterOp::kRemoveLongPrefix, ""},
      {"abcabc", "*c", ParameterOp::kRemoveShortSuffix, "abcab"},
      {"abcabc", "*c", ParameterOp::kRemoveLongSuffix, ""},
      {"abcabc", "b*", ParameterOp::kRemoveShortPrefix, "abcabc"},
      {"abcabc", "b*", ParameterOp::kRemoveLongPrefix, "abcabc"},
      {"abcabc", "b*", ParameterOp::kRemoveShortSuffix, "abca"},
      {"abcabc", "b*", ParameterOp::kRemoveLongSuffix, "a"},
      {"abcabc", "abcabc", ParameterOp::kRemoveShortPrefix, ""},
      {"abcabc", "abcabc", ParameterOp::kRemoveLongPrefix, ""},
      {"abcabc", "abcabc", ParameterOp::kRemoveShortSuffix, ""},
      {"abcabc", "abcabc", ParameterOp::kRemoveLongSuffix, ""},
      {"abcabc", "[ab]*", ParameterOp::kRemoveShortPrefix, "bcabc"},
      {"abcabc", "[ab]*", ParameterOp::kRemoveLongPrefix, ""},
      {"abcabc", "[ab]*", ParameterOp::kRemoveShortSuffix, "abca"},
      {"abcabc", "[ab]*", ParameterOp::kRemoveLongSuffix, ""},
      {"abcabc", "*[bc]", ParameterOp::kRemoveShortPrefix, "cabc"},
      {"abcabc", "*[bc]", ParameterOp::kRemoveLongPrefix, ""},
      {"abcabc", "*[bc]", ParameterOp::kRemoveShortSuffix, "abcab"},
      {"abcabc", "*[bc]", ParameterOp::kRemoveLongSuffix, ""},
      {"", "*", ParameterOp::kRemoveShortPrefix, ""},
      {"", "*", ParameterOp::kRemoveLongPrefix, ""},
      {"", "*", ParameterOp::kRemoveShortSuffix, ""},
      {"", "*", ParameterOp::kRemoveLongSuffix, ""},
      {"", "", ParameterOp::kRemoveShortPrefix, ""},
      {"", "", ParameterOp::kRemoveLongPrefix, ""},
      {"", "", ParameterOp::kRemoveShortSuffix, ""},
      {"", "", ParameterOp::kRemoveLongSuffix, ""},
      {"", "a", ParameterOp::kRemoveShortPrefix, ""},
      {"", "a", ParameterOp::kRemoveLongPrefix, ""},
      {"", "a", ParameterOp::kRemoveShortSuffix, ""},
      {"", "a", ParameterOp::kRemoveLongSuffix, ""},
      {"/usr/local/bin", "*/", ParameterOp::kRemoveShortPrefix, "usr/local/bin"},
      {"/usr/local/bin", "*/", ParameterOp::kRemoveLongPrefix, "bin"},
      {"/usr/local/bin", "*/", ParameterOp::kRemoveShortSuffix, "/usr/local/bin"},
      {"/usr/local/bin", "*/", ParameterOp::kRemoveLongSuffix, "/usr/local/bin"},
      {"file.tar.gz", "*.", ParameterOp::kRemoveShortPrefix, "tar.gz"},
      {"file.tar.gz", "*.", ParameterOp::kRemoveLongPrefix, "gz"},
      {"file.tar.gz", "*.", ParameterOp::kRemoveShortSuffix, "file.tar.gz"},
      {"file.tar.gz", "*.", ParameterOp::kRemoveLongSuffix, "file.tar.gz"},
      {"a*b*c", "*\\*", ParameterOp::kRemoveShortPrefix, "b*c"},
      {"a*b*c", "*\\*", ParameterOp::kRemoveLongPrefix, "c"},
      {"a*b*c", "*\\*", ParameterOp::kRemoveShortSuffix, "a*b*c"},
      {"a*b*c", "*\\*", ParameterOp::kRemoveLongSuffix, "a*b*c"},
      {"a*b*c", "\\**", ParameterOp::kRemoveShortPrefix, "a*b*c"},
      {"a*b*c", "\\**", ParameterOp::kRemoveLongPrefix, "a*b*c"},
      {"a*b*c", "\\**", ParameterOp::kRemoveShortSuffix, "a*b"},
      {"a*b*c", "\\**", ParameterOp::kRemoveLongSuffix, "a"},
      {"path/to/x.txt", ".*", ParameterOp::kRemoveShortPrefix, "path/to/x.txt"},
      {"path/to/x.txt", ".*", ParameterOp::kRemoveLongPrefix, "path/to/x.txt"},
      {"path/to/x.txt", ".*", ParameterOp::kRemoveShortSuffix, "path/to/x"},
      {"path/to/x.txt", ".*", ParameterOp::kRemoveLongSuffix, "path/to/x"},
      {"aaa", "a*", ParameterOp::kRemoveShortPrefix, "aa"},
      {"aaa", "a*", ParameterOp::kRemoveLongPrefix, ""},
      {"aaa", "a*", ParameterOp::kRemoveShortSuffix, "aa"},
      {"aaa", "a*", ParameterOp::kRemoveLongSuffix, ""},
      {"aaa", "*a", ParameterOp::kRemoveShortPrefix, "aa"},
      {"aaa", "*a", ParameterOp::kRemoveLongPrefix, ""},
      {"aaa", "*a", ParameterOp::kRemoveShortSuffix, "aa"},
      {"aaa", "*a", ParameterOp::kRemoveLongSuffix, ""},
      {"x=1=2", "*=", ParameterOp::kRemoveShortPrefix, "1=2"},
      {"x=1=2", "*=", ParameterOp::kRemoveLongPrefix, "2"},
      {"x=1=2", "*=", ParameterOp::kRemoveShortSuffix, "x=1=2"},
      {"x=1=2", "*=", ParameterOp::kRemoveLongSuffix, "x=1=2"},
      {"x=1=2", "=*", ParameterOp::kRemoveShortPrefix, "x=1=2"},
      {"x=1=2", "=*", ParameterOp::kRemoveLongPrefix, "x=1=2"},
      {"x=1=2", "=*", ParameterOp::kRemoveShortSuffix, "x=1"},
      {"x=1=2", "=*", ParameterOp::kRemoveLongSuffix, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemovePattern(c.value, c.pattern, c.op), c.result)
        << c.value << " " << static_cast<int>(c.op) << " " << c.pattern;
  }
}

TEST(ReplacePattern, ReplacesAsBashReplaces) {
  const struct {
    std::string_view value;
    std::string_view pattern;
    std::string_view replacement;
    ParameterOp op;
    std::string_view result;
  } cases[] = {
      {"abcabc", "b", "X", ParameterOp::kReplaceFirst, "aXcabc"},
      {"abcabc", "b", "X", ParameterOp::kReplaceAll, "aXcaXc"},
      {"abcabc", "b", "X", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "b", "X", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "b", "", ParameterOp::kReplaceFirst, "acabc"},
      {"abcabc", "b", "", ParameterOp::kReplaceAll, "acac"},
      {"abcabc", "b", "", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "b", "", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "x", "X", ParameterOp::kReplaceFirst, "abcabc"},
      {"abcabc", "x", "X", ParameterOp::kReplaceAll, "abcabc"},
      {"abcabc", "x", "X", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "x", "X", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "", "X", ParameterOp::kReplaceFirst, "abcabc"},
      {"abcabc", "", "X", ParameterOp::kReplaceAll, "abcabc"},
      {"abcabc", "", "X", ParameterOp::kReplacePrefix, "Xabcabc"},
      {"abcabc", "", "X", ParameterOp::kReplaceSuffix, "abcabcX"},
      {"abcabc", "*", "X", ParameterOp::kReplaceFirst, "X"},
      {"abcabc", "*", "X", ParameterOp::kReplaceAll, "X"},
      {"abcabc", "*", "X", ParameterOp::kReplacePrefix, "X"},
      {"abcabc", "*", "X", ParameterOp::kReplaceSuffix, "X"},
      {"abcabc", "?", "<&>", ParameterOp::kReplaceFirst, "<a>bcabc"},
      {"abcabc", "?", "<&>", ParameterOp::kReplaceAll, "<a><b><c><a><b><c>"},
      {"abcabc", "?", "<&>", ParameterOp::kReplacePrefix, "<a>bcabc"},
      {"abcabc", "?", "<&>", ParameterOp::kReplaceSuffix, "abcab<c>"},
      {"abcabc", "b*", "X", ParameterOp::kReplaceFirst, "aX"},
      {"abcabc", "b*", "X", ParameterOp::kReplaceAll, "aX"},
      {"abcabc", "b*", "X", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "b*", "X", ParameterOp::kReplaceSuffix, "aX"},
      {"abcabc", "*b", "X", ParameterOp::kReplaceFirst, "Xc"},
      {"abcabc", "*b", "X", ParameterOp::kReplaceAll, "Xc"},
      {"abcabc", "*b", "X", ParameterOp::kReplacePrefix, "Xc"},
      {"abcabc", "*b", "X", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "[ab]", "&&", ParameterOp::kReplaceFirst, "aabcabc"},
      {"abcabc", "[ab]", "&&", ParameterOp::kReplaceAll, "aabbcaabbc"},
      {"abcabc", "[ab]", "&&", ParameterOp::kReplacePrefix, "aabcabc"},
      {"abcabc", "[ab]", "&&", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "bc", "\\&", ParameterOp::kReplaceFirst, "a&abc"},
      {"abcabc", "bc", "\\&", ParameterOp::kReplaceAll, "a&a&"},
      {"abcabc", "bc", "\\&", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "bc", "\\&", ParameterOp::kReplaceSuffix, "abca&"},
      {"abcabc", "bc", "\\\\&", ParameterOp::kReplaceFirst, "a\\bcabc"},
      {"abcabc", "bc", "\\\\&", ParameterOp::kReplaceAll, "a\\bca\\bc"},
      {"abcabc", "bc", "\\\\&", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "bc", "\\\\&", ParameterOp::kReplaceSuffix, "abca\\bc"},
      {"abcabc", "bc", "a\\\\b", ParameterOp::kReplaceFirst, "aa\\babc"},
      {"abcabc", "bc", "a\\\\b", ParameterOp::kReplaceAll, "aa\\baa\\b"},
      {"abcabc", "bc", "a\\\\b", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "bc", "a\\\\b", ParameterOp::kReplaceSuffix, "abcaa\\b"},
      {"aaa", "a", "b", ParameterOp::kReplaceFirst, "baa"},
      {"aaa", "a", "b", ParameterOp::kReplaceAll, "bbb"},
      {"aaa", "a", "b", ParameterOp::kReplacePrefix, "baa"},
      {"aaa", "a", "b", ParameterOp::kReplaceSuffix, "aab"},
      {"aaa", "aa", "X", ParameterOp::kReplaceFirst, "Xa"},
      {"aaa", "aa", "X", ParameterOp::kReplaceAll, "Xa"},
      {"aaa", "aa", "X", ParameterOp::kReplacePrefix, "Xa"},
      {"aaa", "aa", "X", ParameterOp::kReplaceSuffix, "aX"},
      {"aaa", "a*", "X", ParameterOp::kReplaceFirst, "X"},
      {"aaa", "a*", "X", ParameterOp::kReplaceAll, "X"},
      {"aaa", "a*", "X", ParameterOp::kReplacePrefix, "X"},
      {"aaa", "a*", "X", ParameterOp::kReplaceSuffix, "X"},
      {"", "*", "X", ParameterOp::kReplaceFirst, "X"},
      {"", "*", "X", ParameterOp::kReplaceAll, "X"},
      {"", "*", "X", ParameterOp::kReplacePrefix, "X"},
      {"", "*", "X", ParameterOp::kReplaceSuffix, "X"},
      {"", "", "X", ParameterOp::kReplaceFirst, ""},
      {"", "", "X", ParameterOp::kReplaceAll, ""},
      {"", "", "X", ParameterOp::kReplacePrefix, "X"},
      {"", "", "X", ParameterOp::kReplaceSuffix, "X"},
      {"", "x", "X", ParameterOp::kReplaceFirst, ""},
      {"", "x", "X", ParameterOp::kReplaceAll, ""},
      {"", "x", "X", ParameterOp::kReplacePrefix, ""},
      {"", "x", "X", ParameterOp::kReplaceSuffix, ""},
      {"", "*", "&y", ParameterOp::kReplaceFirst, "y"},
      {"", "*", "&y", ParameterOp::kReplaceAll, "y"},
      {"", "*", "&y", ParameterOp::kReplacePrefix, "y"},
      {"", "*", "&y", ParameterOp::kReplaceSuffix, "y"},
      {"", "?", "X", ParameterOp::kReplaceFirst, ""},
      {"", "?", "X", ParameterOp::kReplaceAll, ""},
      {"", "?", "X", ParameterOp::kReplacePrefix, ""},
      {"", "?", "X", ParameterOp::kReplaceSuffix, ""},
      {"abcabc", "a", "[&]", ParameterOp::kReplaceFirst, "[a]bcabc"},
      {"abcabc", "a", "[&]", ParameterOp::kReplaceAll, "[a]bc[a]bc"},
      {"abcabc", "a", "[&]", ParameterOp::kReplacePrefix, "[a]bcabc"},
      {"abcabc", "a", "[&]", ParameterOp::kReplaceSuffix, "abcabc"},
      {"abcabc", "c", "[&]", ParameterOp::kReplaceFirst, "ab[c]abc"},
      {"abcabc", "c", "[&]", ParameterOp::kReplaceAll, "ab[c]ab[c]"},
      {"abcabc", "c", "[&]", ParameterOp::kReplacePrefix, "abcabc"},
      {"abcabc", "c", "[&]", ParameterOp::kReplaceSuffix, "abcab[c]"},
      {"hello world", "o", "0", ParameterOp::kReplaceFirst, "hell0 world"},
      {"hello world", "o", "0", ParameterOp::kReplaceAll, "hell0 w0rld"},
      {"hello world", "o", "0", ParameterOp::kReplacePrefix, "hello world"},
      {"hello world", "o", "0", ParameterOp::kReplaceSuffix, "hello world"},
      {"hello world", "[[:space:]]", "_", ParameterOp::kReplaceFirst, "hello_world"},
      {"hello world", "[[:space:]]", "_", ParameterOp::kReplaceAll, "hello_world"},
      {"hello world", "[[:space:]]", "_", ParameterOp::kReplacePrefix, "hello world"},
      {"hello world", "[[:space:]]", "_", ParameterOp::kReplaceSuffix, "hello world"},
      {"a.b.c", ".", "\\\\", ParameterOp::kReplaceFirst, "a\\b.c"},
      {"a.b.c", ".", "\\\\", ParameterOp::kReplaceAll, "a\\b\\c"},
      {"a.b.c", ".", "\\\\", ParameterOp::kReplacePrefix, "a.b.c"},
      {"a.b.c", ".", "\\\\", ParameterOp::kReplaceSuffix, "a.b.c"},
      {"x-y-z", "-*", "&&", ParameterOp::kReplaceFirst, "x-y-z-y-z"},
      {"x-y-z", "-*", "&&", ParameterOp::kReplaceAll, "x-y-z-y-z"},
      {"x-y-z", "-*", "&&", ParameterOp::kReplacePrefix, "x-y-z"},
      {"x-y-z", "-*", "&&", ParameterOp::kReplaceSuffix, "x-y-z-y-z"},
      {"abc", "", "&", ParameterOp::kReplaceFirst, "abc"},
      {"abc", "", "&", ParameterOp::kReplaceAll, "abc"},
      {"abc", "", "&", ParameterOp::kReplacePrefix, "abc"},
      {"abc", "", "&", ParameterOp::kReplaceSuffix, "abc"},
      {"abc", "", "[&]", ParameterOp::kReplaceFirst, "abc"},
      {"abc", "", "[&]", ParameterOp::kReplaceAll, "abc"},
      {"abc", "", "[&]", ParameterOp::kReplacePrefix, "[]abc"},
      {"abc", "", "[&]", ParameterOp::kReplaceSuffix, "abc[]"},
      {"abcabc", "abc", "&-&", ParameterOp::kReplaceFirst, "abc-abcabc"},
      {"abcabc", "abc", "&-&", ParameterOp::kReplaceAll, "abc-abcabc-abc"},
      {"abcabc", "abc", "&-&", ParameterOp::kReplacePrefix, "abc-abcabc"},
      {"abcabc", "abc", "&-&", ParameterOp::kReplaceSuffix, "abcabc-abc"},
      {"aXbXc", "X", "\\\\\\&", ParameterOp::kReplaceFirst, "a\\&bXc"},
      {"aXbXc", "X", "\\\\\\&", ParameterOp::kReplaceAll, "a\\&b\\&c"},
      {"aXbXc", "X", "\\\\\\&", ParameterOp::kReplacePrefix, "aXbXc"},
      {"aXbXc", "X", "\\\\\\&", ParameterOp::kReplaceSuffix, "aXbXc"},
      {"ab&cd", "\\&", "and", ParameterOp::kReplaceFirst, "abandcd"},
      {"ab&cd", "\\&", "and", ParameterOp::kReplaceAll, "abandcd"},
      {"ab&cd", "\\&", "and", ParameterOp::kReplacePrefix, "ab&cd"},
      {"ab&cd", "\\&", "and", ParameterOp::kReplaceSuffix, "ab&cd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacePattern(c.value, c.pattern, c.replacement, c.op), c.result)
        << c.value << " " << static_cast<int>(c.op) << " " << c.pattern << " " << c.replacement;
  }
}

// The expander escapes the quoted bytes of the replacement: "&" written in
// quotes arrives as "\&", and every escaping backslash is removed. (bash
// keeps a backslash that comes unquoted from a variable before a byte other
// than "&" and "\"; the expander escapes only pattern syntax, so such a
// backslash is the only kind that can come before another byte here.)
TEST(ReplacePattern, ReadsTheReplacementAsEscaped) {
  EXPECT_EQ(ReplacePattern("abc", "b", "\\&", ParameterOp::kReplaceFirst), "a&c");
  EXPECT_EQ(ReplacePattern("abc", "b", "\\\\\\&", ParameterOp::kReplaceFirst), "a\\&c");
  EXPECT_EQ(ReplacePattern("abc", "b", "x\\\\y", ParameterOp::kReplaceFirst), "ax\\yc");
  EXPECT_EQ(ReplacePattern("abc", "b", "\\*\\?\\[", ParameterOp::kReplaceFirst), "a*?[c");
  EXPECT_EQ(ReplacePattern("abc", "b", "x\\", ParameterOp::kReplaceFirst), "ax\\c");
  EXPECT_EQ(ReplacePattern("abc", "b", "\\y", ParameterOp::kReplaceFirst), "ayc");
}

TEST(ChangeCase, ChangesCaseAsBashDoes) {
  const struct {
    std::string_view value;
    std::string_view pattern;
    ParameterOp op;
    std::string_view result;
  } cases[] = {
      {"aBc dEf", "", ParameterOp::kUpperFirst, "ABc dEf"},
      {"aBc dEf", "", ParameterOp::kUpperAll, "ABC DEF"},
      {"aBc dEf", "", ParameterOp::kLowerFirst, "aBc dEf"},
      {"aBc dEf", "", ParameterOp::kLowerAll, "abc def"},
      {"aBc dEf", "", ParameterOp::kToggleFirst, "ABc dEf"},
      {"aBc dEf", "", ParameterOp::kToggleAll, "AbC DeF"},
      {"aBc dEf", "[a-z]", ParameterOp::kUpperFirst, "ABc dEf"},
      {"aBc dEf", "[a-z]", ParameterOp::kUpperAll, "ABC DEF"},
      {"aBc dEf", "[a-z]", ParameterOp::kLowerFirst, "aBc dEf"},
      {"aBc dEf", "[a-z]", ParameterOp::kLowerAll, "aBc dEf"},
      {"aBc dEf", "[a-z]", ParameterOp::kToggleFirst, "ABc dEf"},
      {"aBc dEf", "[a-z]", ParameterOp::kToggleAll, "ABC DEF"},
      {"aBc dEf", "[A-D]", ParameterOp::kUpperFirst, "aBc dEf"},
      {"aBc dEf", "[A-D]", ParameterOp::kUpperAll, "aBc dEf"},
      {"aBc dEf", "[A-D]", ParameterOp::kLowerFirst, "aBc dEf"},
      {"aBc dEf", "[A-D]", ParameterOp::kLowerAll, "abc dEf"},
      {"aBc dEf", "[A-D]", ParameterOp::kToggleFirst, "aBc dEf"},
      {"aBc dEf", "[A-D]", ParameterOp::kToggleAll, "abc dEf"},
      {"abc", "b", ParameterOp::kUpperFirst, "abc"},
      {"abc", "b", ParameterOp::kUpperAll, "aBc"},
      {"abc", "b", ParameterOp::kLowerFirst, "abc"},
      {"abc", "b", ParameterOp::kLowerAll, "abc"},
      {"abc", "b", ParameterOp::kToggleFirst, "abc"},
      {"abc", "b", ParameterOp::kToggleAll, "aBc"},
      {"abc", "a", ParameterOp::kUpperFirst, "Abc"},
      {"abc", "a", ParameterOp::kUpperAll, "Abc"},
      {"abc", "a", ParameterOp::kLowerFirst, "abc"},
      {"abc", "a", ParameterOp::kLowerAll, "abc"},
      {"abc", "a", ParameterOp::kToggleFirst, "Abc"},
      {"abc", "a", ParameterOp::kToggleAll, "Abc"},
      {"abc", "*", ParameterOp::kUpperFirst, "Abc"},
      {"abc", "*", ParameterOp::kUpperAll, "ABC"},
      {"abc", "*", ParameterOp::kLowerFirst, "abc"},
      {"abc", "*", ParameterOp::kLowerAll, "abc"},
      {"abc", "*", ParameterOp::kToggleFirst, "Abc"},
      {"abc", "*", ParameterOp::kToggleAll, "ABC"},
      {"abc", "ab", ParameterOp::kUpperFirst, "abc"},
      {"abc", "ab", ParameterOp::kUpperAll, "abc"},
      {"abc", "ab", ParameterOp::kLowerFirst, "abc"},
      {"abc", "ab", ParameterOp::kLowerAll, "abc"},
      {"abc", "ab", ParameterOp::kToggleFirst, "abc"},
      {"abc", "ab", ParameterOp::kToggleAll, "abc"},
      {"abc", "?", ParameterOp::kUpperFirst, "Abc"},
      {"abc", "?", ParameterOp::kUpperAll, "ABC"},
      {"abc", "?", ParameterOp::kLowerFirst, "abc"},
      {"abc", "?", ParameterOp::kLowerAll, "abc"},
      {"abc", "?", ParameterOp::kToggleFirst, "Abc"},
      {"abc", "?", ParameterOp::kToggleAll, "ABC"},
      {" ab", "", ParameterOp::kUpperFirst, " ab"},
      {" ab", "", ParameterOp::kUpperAll, " AB"},
      {" ab", "", ParameterOp::kLowerFirst, " ab"},
      {" ab", "", ParameterOp::kLowerAll, " ab"},
      {" ab", "", ParameterOp::kToggleFirst, " ab"},
      {" ab", "", ParameterOp::kToggleAll, " AB"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kUpperFirst,
       "\xc3\xa9"
       "a1b"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kUpperAll,
       "\xc3\xa9"
       "A1B"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kLowerFirst,
       "\xc3\xa9"
       "a1b"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kLowerAll,
       "\xc3\xa9"
       "a1b"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kToggleFirst,
       "\xc3\xa9"
       "a1b"},
      {"\xc3\xa9"
       "a1b",
       "", ParameterOp::kToggleAll,
       "\xc3\xa9"
       "A1B"},
      {"", "", ParameterOp::kUpperFirst, ""},
      {"", "", ParameterOp::kUpperAll, ""},
      {"", "", ParameterOp::kLowerFirst, ""},
      {"", "", ParameterOp::kLowerAll, ""},
      {"", "", ParameterOp::kToggleFirst, ""},
      {"", "", ParameterOp::kToggleAll, ""},
      {"x_Y-z", "[xyz]", ParameterOp::kUpperFirst, "X_Y-z"},
      {"x_Y-z", "[xyz]", ParameterOp::kUpperAll, "X_Y-Z"},
      {"x_Y-z", "[xyz]", ParameterOp::kLowerFirst, "x_Y-z"},
      {"x_Y-z", "[xyz]", ParameterOp::kLowerAll, "x_Y-z"},
      {"x_Y-z", "[xyz]", ParameterOp::kToggleFirst, "X_Y-z"},
      {"x_Y-z", "[xyz]", ParameterOp::kToggleAll, "X_Y-Z"},
      {"ABC", "[!B]", ParameterOp::kUpperFirst, "ABC"},
      {"ABC", "[!B]", ParameterOp::kUpperAll, "ABC"},
      {"ABC", "[!B]", ParameterOp::kLowerFirst, "aBC"},
      {"ABC", "[!B]", ParameterOp::kLowerAll, "aBc"},
      {"ABC", "[!B]", ParameterOp::kToggleFirst, "aBC"},
      {"ABC", "[!B]", ParameterOp::kToggleAll, "aBc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeCase(c.value, c.pattern, c.op), c.result)
        << c.value << " " << static_cast<int>(c.op) << " " << c.pattern;
  }
}

TEST(Substring, CutsAsBashCuts) {
  const struct {
    std::int64_t offset;
    std::optional<std::int64_t> length;
    std::optional<std::string_view> result;  // none: "substring expression < 0"
  } cases[] = {
      {0, std::nullopt, "abcdef"},
      {2, std::nullopt, "cdef"},
      {-2, std::nullopt, "ef"},
      {-5, std::nullopt, "bcdef"},
      {-6, std::nullopt, "abcdef"},
      {-7, std::nullopt, ""},
      {6, std::nullopt, ""},
      {7, std::nullopt, ""},
      {2, 2, "cd"},
      {2, 0, ""},
      {2, 100, "cdef"},
      {-2, 1, "e"},
      {1, -1, "bcde"},
      {3, -3, ""},
      {4, -3, std::nullopt},
      {1, -7, std::nullopt},
      {0, -6, ""},
      {0, -7, std::nullopt},
      {6, -1, std::nullopt},
      {10, -100, ""},
      {-10, -100, ""},
      {0, 0, ""},
      {-1, -1, ""},
      {5, -1, ""},
      {-3, -2, "d"},
      {INT64_MIN, std::nullopt, ""},
      {INT64_MAX, std::nullopt, ""},
      {1, INT64_MAX, "bcdef"},
      {1, INT64_MIN, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> cut = Substring("abcdef", c.offset, c.length);
    EXPECT_EQ(cut.has_value(), c.result.has_value()) << c.offset << ":" << c.length.value_or(0);
    if (cut && c.result) {
      EXPECT_EQ(*cut, *c.result) << c.offset << ":" << c.length.value_or(0);
    }
  }
  EXPECT_EQ(Substring("", 0, std::nullopt), "");
  EXPECT_EQ(Substring("", -1, 1), "");
}

TEST(ParameterOps, OtherOperatorsHaveNoValue) {
  EXPECT_EQ(RemovePattern("abc", "a", ParameterOp::kReplaceAll), std::nullopt);
  EXPECT_EQ(ReplacePattern("abc", "a", "b", ParameterOp::kRemoveLongPrefix), std::nullopt);
  EXPECT_EQ(ChangeCase("abc", "", ParameterOp::kLength), std::nullopt);
}

// Patterns made to be slow, on long values: each is done in time linear in
// the value times the pattern, and work past the budget gives no value.
TEST(ParameterOps, BoundsTheWork) {
  const std::string many_a(100000, 'a');
  const std::string stars = "*a*a*a*a*a*a*a*a*b";
  EXPECT_FALSE(GlobMatches(stars, many_a));
  EXPECT_TRUE(GlobMatches(stars, many_a + "b"));
  for (const ParameterOp op : {ParameterOp::kRemoveShortPrefix, ParameterOp::kRemoveLongPrefix,
                               ParameterOp::kRemoveShortSuffix, ParameterOp::kRemoveLongSuffix}) {
    EXPECT_EQ(RemovePattern(many_a, stars, op), many_a);
  }
  EXPECT_EQ(RemovePattern(many_a, "a*a", ParameterOp::kRemoveShortPrefix), many_a.substr(2));
  EXPECT_EQ(RemovePattern(many_a, "a*a", ParameterOp::kRemoveLongSuffix), "");
  for (const ParameterOp op : {ParameterOp::kReplaceFirst, ParameterOp::kReplaceAll,
                               ParameterOp::kReplacePrefix, ParameterOp::kReplaceSuffix}) {
    EXPECT_EQ(ReplacePattern(many_a, stars, "x", op), many_a);
  }
  EXPECT_EQ(ReplacePattern(many_a, "a", "b", ParameterOp::kReplaceAll), std::string(100000, 'b'));
  EXPECT_EQ(ReplacePattern(many_a, "?a", "b", ParameterOp::kReplaceAll), std::string(50000, 'b'));
  EXPECT_EQ(ReplacePattern(many_a, "a*", "b", ParameterOp::kReplaceAll), "b");
  EXPECT_EQ(ReplacePattern(many_a + "xy", "a*x", "b", ParameterOp::kReplaceAll), "by");

  // Past the budget: value bytes times pattern bytes, or the result's length.
  const std::string huge(std::size_t{1} << 21, 'a');
  EXPECT_EQ(RemovePattern(huge, "a*b", ParameterOp::kRemoveLongPrefix), std::nullopt);
  EXPECT_EQ(ReplacePattern(huge, "a*b", "", ParameterOp::kReplaceAll), std::nullopt);
  EXPECT_EQ(ReplacePattern(many_a, "a", std::string(100, 'x'), ParameterOp::kReplaceAll),
            std::nullopt);
  EXPECT_EQ(RemovePattern(huge, "b", ParameterOp::kRemoveLongPrefix), huge);
}

}  // namespace
}  // namespace ostrel::shell
