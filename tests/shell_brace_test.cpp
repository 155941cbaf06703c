// SPDX-License-Identifier: Apache-2.0
// Brace expansion: the words bash 5.2 makes of {a,b} lists and {x..y}
// sequences, with quoted parts and expansions carried whole. The expected
// words were taken from /bin/bash (with the quotes shown, not removed).

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/brace.h"
#include "shell/syntax.h"

namespace ostrel::shell {
namespace {

WordPart MakePart(PartKind kind, std::string text) {
  WordPart part;
  part.kind = kind;
  part.text = std::move(text);
  return part;
}

// A word from a compact layout: '…' is a quoted part, "…" a double-quoted one,
// \x an escaped byte, $name a parameter, $(…) a command substitution, "|"
// ends a literal part, and every other byte is literal text.
Word MakeWord(std::string_view layout) {
  Word word;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) word.parts.push_back(MakePart(PartKind::kLiteral, literal));
    literal.clear();
  };
  for (std::size_t i = 0; i < layout.size();) {
    const char c = layout[i];
    if (c == '|') {
      flush();
      ++i;
    } else if (c == '\\') {
      flush();
      word.parts.push_back(MakePart(PartKind::kQuoted, std::string(1, layout[i + 1])));
      i += 2;
    } else if (c == '\'' || c == '"') {
      flush();
      const std::size_t end = layout.find(c, i + 1);
      std::string text(layout.substr(i + 1, end - i - 1));
      if (c == '\'') {
        word.parts.push_back(MakePart(PartKind::kQuoted, std::move(text)));
      } else {
        WordPart part = MakePart(PartKind::kDoubleQuoted, "");
        if (!text.empty()) part.parts.push_back(MakePart(PartKind::kQuoted, std::move(text)));
        word.parts.push_back(std::move(part));
      }
      i = end + 1;
    } else if (c == '$' && layout.substr(i, 2) == "$(") {
      flush();
      const std::size_t end = layout.find(')', i);
      word.parts.push_back(
          MakePart(PartKind::kCommandSubstitution, std::string(layout.substr(i + 2, end - i - 2))));
      i = end + 1;
    } else if (c == '$') {
      flush();
      std::size_t end = i + 1;
      while (end < layout.size() && (std::isalnum(static_cast<unsigned char>(layout[end])) != 0))
        ++end;
      WordPart part = MakePart(PartKind::kParameter, "");
      part.parameter->name = std::string(layout.substr(i + 1, end - i - 1));
      word.parts.push_back(std::move(part));
      i = end;
    } else {
      literal += c;
      ++i;
    }
  }
  flush();
  return word;
}

// The parts as the layout writes them (a quoted part in '…' at the top level).
void Print(const std::vector<WordPart>& parts, bool inside_quotes, std::string& out) {
  for (const WordPart& part : parts) {
    switch (part.kind) {
      case PartKind::kLiteral:
        out += part.text;
        break;
      case PartKind::kQuoted:
        out += inside_quotes ? part.text : "'" + part.text + "'";
        break;
      case PartKind::kDoubleQuoted:
        out += '"';
        Print(part.parts, true, out);
        out += '"';
        break;
      case PartKind::kParameter:
        out += "$" + part.parameter->name;
        break;
      case PartKind::kCommandSubstitution:
        out += "$(" + part.text + ")";
        break;
      case PartKind::kArithmetic:
        out += "$((";
        Print(part.parts, true, out);
        out += "))";
        break;
    }
  }
}

// The words, each in [].
std::string Show(const std::vector<Word>& words) {
  std::string out;
  for (const Word& word : words) {
    out += '[';
    Print(word.parts, false, out);
    out += ']';
  }
  return out;
}

std::string Expand(std::string_view layout) { return Show(ExpandBraces(MakeWord(layout))); }

TEST(ExpandBraces, MakesTheWordsBashMakes) {
  const struct {
    std::string_view layout;
    std::string_view words;
  } cases[] = {
      // Lists: at least one comma at the group's level; nested; side by side, the
      // first group varying slowest; empty alternatives give empty words (which
      // the expander drops, as bash drops an unquoted empty word).
      {R"(a{b,c}d)", R"([abd][acd])"},
      {R"({a,b,c})", R"([a][b][c])"},
      {R"({a,{b,c}})", R"([a][b][c])"},
      {R"({a,b}{1,2})", R"([a1][a2][b1][b2])"},
      {R"({a,b}c{d,e})", R"([acd][ace][bcd][bce])"},
      {R"(a{b{c,d}e,f}g)", R"([abceg][abdeg][afg])"},
      {R"({a,{b,c}d})", R"([a][bd][cd])"},
      {R"({,a})", R"([][a])"},
      {R"(x{,a})", R"([x][xa])"},
      {R"({,})", R"([][])"},
      {R"({,,}a)", R"([a][a][a])"},
      {R"({a,,b})", R"([a][][b])"},
      {R"({a,,})", R"([a][][])"},
      {R"({,{,}})", R"([][][])"},
      {R"({a,b,}x)", R"([ax][bx][x])"},
      {R"({,}x)", R"([x][x])"},
      {R"(x{,}y)", R"([xy][xy])"},
      // No group: no separator, empty, unbalanced.
      {R"({x})", R"([{x}])"},
      {R"({})", R"([{}])"},
      {R"({}x)", R"([{}x])"},
      {R"(x{})", R"([x{}])"},
      {R"({a,b)", R"([{a,b])"},
      {R"({a,{b})", R"([{a,{b}])"},
      {R"({{a,b})", R"([{a][{b])"},
      {R"({a,b}})", R"([a}][b}])"},
      {R"(}{a,b})", R"([}a][}b])"},
      {R"({a,b}{)", R"([a{][b{])"},
      {R"({a{b,c}})", R"([{ab}][{ac}])"},
      {R"({{a,b}})", R"([{a}][{b}])"},
      {R"({a}b,c})", R"([a}b][c])"},
      // A "{" that starts the text (or a postamble) and is followed by "}" is
      // passed over, as bash passes over "{}" at the start of a string.
      {R"({},x})", R"([{},x}])"},
      {R"(a{},x})", R"([a}][ax])"},
      {R"({a,b}{},x})", R"([a{},x}][b{},x}])"},
      // Number sequences: direction, step (its sign is ignored, 0 is 1), padding
      // to the wider side when either is written with a leading zero.
      {R"({1..5})", R"([1][2][3][4][5])"},
      {R"({5..1})", R"([5][4][3][2][1])"},
      {R"({1..10..3})", R"([1][4][7][10])"},
      {R"({1..10..-3})", R"([1][4][7][10])"},
      {R"({1..5..0})", R"([1][2][3][4][5])"},
      {R"({1..3..+2})", R"([1][3])"},
      {R"({1..3..-0})", R"([1][2][3])"},
      {R"({-3..3})", R"([-3][-2][-1][0][1][2][3])"},
      {R"({1..-3})", R"([1][0][-1][-2][-3])"},
      {R"({+1..3})", R"([1][2][3])"},
      {R"({-0..2})", R"([0][1][2])"},
      {R"({0..-0})", R"([0])"},
      {R"({0..0})", R"([0])"},
      {R"({3..3})", R"([3])"},
      {R"({01..10})", R"([01][02][03][04][05][06][07][08][09][10])"},
      {R"({0001..3})", R"([0001][0002][0003])"},
      {R"({1..003})", R"([001][002][003])"},
      {R"({-05..3})", R"([-05][-04][-03][-02][-01][000][001][002][003])"},
      {R"({-1..03})", R"([-1][00][01][02][03])"},
      {R"({00..-3})", R"([00][-1][-2][-3])"},
      {R"({-01..1})", R"([-01][000][001])"},
      {R"({010..8})", R"([010][009][008])"},
      {R"({01..3..2})", R"([01][03])"},
      // Letter sequences; a backslash made by one is a quoted nothing.
      {R"({a..e})", R"([a][b][c][d][e])"},
      {R"({a..e..-2})", R"([a][c][e])"},
      {R"({a..z..30})", R"([a])"},
      {R"({A..C..1})", R"([A][B][C])"},
      {R"({Z..a})", R"([Z][[][''][]][^][_][`][a])"},
      {R"(x{Z..a})", R"([xZ][x[][x''][x]][x^][x_][x`][xa])"},
      // Not sequences: the group stays as written and the rest still expands.
      {R"({a..5})", R"([{a..5}])"},
      {R"({1...3})", R"([{1...3}])"},
      {R"({1..2..})", R"([{1..2..}])"},
      {R"({1..3..2..4})", R"([{1..3..2..4}])"},
      {R"({a..c..2x})", R"([{a..c..2x}])"},
      {R"({1..3.})", R"([{1..3.}])"},
      {R"({1..3..})", R"([{1..3..}])"},
      {R"({1..0x5})", R"([{1..0x5}])"},
      {R"({0x1..5})", R"([{0x1..5}])"},
      {R"({9999999999999999999..1})", R"([{9999999999999999999..1}])"},
      {R"({1..2..9999999999999999999})", R"([{1..2..9999999999999999999}])"},
      {R"({1..3000000000}{a,b})", R"([{1..3000000000}a][{1..3000000000}b])"},
      {R"({..a})", R"([{..a}])"},
      {R"({a..})", R"([{a..}])"},
      {R"({..a}{1,2})", R"([{..a}1][{..a}2])"},
      {R"({x..{1..2}})", R"([{x..{1..2}}])"},
      // A ".." makes the group valid but bash splits it at commas only: with one
      // inside a nested group, the braces go and the dots stay.
      {R"({x..{a,b}y})", R"([x..ay][x..by])"},
      {R"({a..b{c,d}})", R"([a..bc][a..bd])"},
      // Sequences side by side with lists and text.
      {R"({1..3}{a,b})", R"([1a][1b][2a][2b][3a][3b])"},
      {R"({a,b}{1..3})", R"([a1][a2][a3][b1][b2][b3])"},
      {R"({a..c}{1..2})", R"([a1][a2][b1][b2][c1][c2])"},
      {R"(x{1..2}y{3..4}z)", R"([x1y3z][x1y4z][x2y3z][x2y4z])"},
      {R"({a..c}x{)", R"([ax{][bx{][cx{])"},
      // Quoted parts and expansions are atoms: carried whole, never braces,
      // commas or dots. A sequence must be literal text only.
      {R"({a,"b c"})", R"([a]["b c"])"},
      {R"({"a b",$x})", R"(["a b"][$x])"},
      {R"({a,"b,c"})", R"([a]["b,c"])"},
      {R"({a,'}'c})", R"([a]['}'c])"},
      {R"(a\{b,c})", R"([a'{'b,c}])"},
      {R"({a,b\}c})", R"([a][b'}'c])"},
      {R"({a\,b})", R"([{a','b}])"},
      {R"({a,b}\ c)", R"([a' 'c][b' 'c])"},
      {R"({a,$x})", R"([a][$x])"},
      {R"({$x,$(echo q)})", R"([$x][$(echo q)])"},
      {R"({a..c}"")", R"([a""][b""][c""])"},
      {R"({"a".."c"})", R"([{"a".."c"}])"},
      {R"("{a,b}")", R"(["{a,b}"])"},
      {R"('{a,b}')", R"(['{a,b}'])"},
      // bash expands braces before it reads "$x", so that it makes "$xc" of
      // $x{c,d}; here the parameter is parsed already and stays $x.
      {R"({a,b}$x{c,d})", R"([a$xc][a$xd][b$xc][b$xd])"},
      {R"($x{a,b})", R"([$xa][$xb])"},
      // A group may span literal parts.
      {R"({a|,b})", R"([a][b])"},
      {R"({|a|,|b|}|c)", R"([ac][bc])"},
      {R"({1|..3})", R"([1][2][3])"},
      // More than kMaxBraceWords words: the word as written.
      {R"({a,b}{c,d}{e,f}{g,h}{i,j}{k,l}{m,n})", R"([{a,b}{c,d}{e,f}{g,h}{i,j}{k,l}{m,n}])"},
      {R"({1..65})", R"([{1..65}])"},
      {R"({a..z}{a,b,c})", R"([{a..z}{a,b,c}])"},
      {R"({1..100000000})", R"([{1..100000000}])"},
      {R"({1..100000000}{a,b})", R"([{1..100000000}{a,b}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.layout), c.words) << c.layout;
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ExpandBraces, GivesUpToTheLimitOfWords) {
  // 2^6 words are made, 2^7 are not.
  std::string six = Repeat("{a,b}", 6);
  EXPECT_EQ(ExpandBraces(MakeWord(six)).size(), kMaxBraceWords);
  EXPECT_EQ(Expand(six + "{c,d}"), "[" + six + "{c,d}]");
  EXPECT_EQ(ExpandBraces(MakeWord("{1..64}")).size(), kMaxBraceWords);
  EXPECT_EQ(Expand("{a..z}{a,b}").size(), 52 * 4);
  // Words nested deeper than the limit are too many too.
  const std::string deep = Repeat("{a,", 70) + "b" + Repeat("}", 70);
  EXPECT_EQ(Expand(deep), "[" + deep + "]");
  const std::string shallow = Repeat("{a,", 20) + "b" + Repeat("}", 20);
  EXPECT_EQ(ExpandBraces(MakeWord(shallow)).size(), 21u);
}

// Output words hold literal text merged into one part, and the other parts
// as they were; a word with nothing to expand comes back as it was.
TEST(ExpandBraces, MergesLiteralTextAndKeepsOtherPartsWhole) {
  std::vector<Word> words = ExpandBraces(MakeWord(R"(x|{a|,"q"|}|y|z)"));
  ASSERT_EQ(words.size(), 2u);
  ASSERT_EQ(words[0].parts.size(), 1u);
  EXPECT_EQ(words[0].parts[0].kind, PartKind::kLiteral);
  EXPECT_EQ(words[0].parts[0].text, "xayz");
  ASSERT_EQ(words[1].parts.size(), 3u);
  EXPECT_EQ(words[1].parts[0].text, "x");
  EXPECT_EQ(words[1].parts[1].kind, PartKind::kDoubleQuoted);
  ASSERT_EQ(words[1].parts[1].parts.size(), 1u);
  EXPECT_EQ(words[1].parts[1].parts[0].text, "q");
  EXPECT_EQ(words[1].parts[2].text, "yz");

  // An empty alternative is a word with no parts.
  words = ExpandBraces(MakeWord("{,a}"));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_TRUE(words[0].parts.empty());

  // The parameter is copied whole, operator and operand with it.
  Word with_parameter = MakeWord("{a,b}");
  WordPart parameter = MakePart(PartKind::kParameter, "");
  parameter.parameter->name = "v";
  parameter.parameter->op = ParameterOp::kRemoveLongPrefix;
  parameter.parameter->operand = MakeWord("*/");
  with_parameter.parts.push_back(parameter);
  words = ExpandBraces(with_parameter);
  ASSERT_EQ(words.size(), 2u);
  ASSERT_EQ(words[1].parts.size(), 2u);
  EXPECT_EQ(words[1].parts[1].parameter->op, ParameterOp::kRemoveLongPrefix);
  EXPECT_EQ(Show({words[1].parts[1].parameter->operand}), "[*/]");

  for (const std::string_view layout : {"a|b|c", "{x}|{", "{..a}", "", "\"{a,b}\""}) {
    const Word word = MakeWord(layout);
    words = ExpandBraces(word);
    ASSERT_EQ(words.size(), 1u) << layout;
    EXPECT_EQ(words[0].parts.size(), word.parts.size()) << layout;
    EXPECT_EQ(Show(words), Show({word})) << layout;
  }
}

// Words made to be slow: each comes back at once, in linear time.
TEST(ExpandBraces, TakesLinearTimeOnManyBraces) {
  constexpr std::size_t kMany = 100000;
  const std::string opens(kMany, '{');
  EXPECT_EQ(Expand(opens), "[" + opens + "]");
  const std::string closes(kMany, '}');
  EXPECT_EQ(Expand(opens + closes), "[" + opens + closes + "]");
  const std::string shut = Repeat("{a}", kMany / 3);
  EXPECT_EQ(Expand(shut), "[" + shut + "]");
  const std::string lists = Repeat("{a,", kMany);
  EXPECT_EQ(Expand(lists), "[" + lists + "]");
  const std::string nested = lists + "b" + closes;
  EXPECT_EQ(Expand(nested), "[" + nested + "]");
  const std::string side_by_side = Repeat("{a,b}", kMany / 5);
  EXPECT_EQ(Expand(side_by_side), "[" + side_by_side + "]");
  EXPECT_EQ(Expand(Repeat("{1..1}", kMany / 6)), "[" + std::string(kMany / 6, '1') + "]");
  EXPECT_EQ(Expand(opens + "a,b" + closes), "[" + opens.substr(1) + "a" + closes.substr(1) + "][" +
                                                opens.substr(1) + "b" + closes.substr(1) + "]");
  const std::string separators = Repeat("{a..", kMany / 4);
  EXPECT_EQ(Expand(separators), "[" + separators + "]");
}

}  // namespace
}  // namespace ostrel::shell
