// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/arithmetic.h"

namespace ostrel::shell {
namespace {

// A name such as v12, built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on a literal plus a string.
std::string Numbered(char letter, int number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Variables held in a map, an element of an array under "name[index]". A name
// in `unset` is known to be unset; any other name absent from the map is not
// known. Assignments are recorded and also stored, so that later reads see them.
class FakeVariables : public ArithmeticVariables {
 public:
  using Assignment = std::tuple<std::string, std::optional<std::int64_t>, std::int64_t>;

  explicit FakeVariables(std::map<std::string, std::string> values = {},
                         std::set<std::string> unset = {})
      : values_(std::move(values)), unset_(std::move(unset)) {}

  std::optional<std::string> Get(std::string_view name,
                                 std::optional<std::int64_t> index) override {
    ++gets_;
    const auto found = values_.find(Key(name, index));
    if (found != values_.end()) return found->second;
    if (unset_.contains(std::string(name))) return std::string();
    return std::nullopt;
  }

  void Set(std::string_view name, std::optional<std::int64_t> index, std::int64_t value) override {
    assignments_.emplace_back(std::string(name), index, value);
    values_[Key(name, index)] = std::to_string(value);
  }

  const std::vector<Assignment>& assignments() const { return assignments_; }
  int gets() const { return gets_; }

 private:
  static std::string Key(std::string_view name, std::optional<std::int64_t> index) {
    std::string key(name);
    if (index) key += "[" + std::to_string(*index) + "]";
    return key;
  }

  std::map<std::string, std::string> values_;
  std::set<std::string> unset_;
  std::vector<Assignment> assignments_;
  int gets_ = 0;
};

struct Case {
  std::string_view expression;
  std::optional<std::int64_t> expected;
};

constexpr std::optional<std::int64_t> kNoValue = std::nullopt;

void ExpectCases(const std::vector<Case>& cases,
                 const std::map<std::string, std::string>& values = {},
                 const std::set<std::string>& unset = {}) {
  for (const Case& c : cases) {
    FakeVariables variables(values, unset);
    EXPECT_EQ(EvaluateArithmetic(c.expression, variables), c.expected)
        << "expression: \"" << c.expression << "\"";
  }
}

TEST(ShellArithmetic, ConstantsInEveryBase) {
  ExpectCases({
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"017", 15},
      {"0x1f", 31},
      {"0X1F", 31},
      {"0x", 0},
      {"16#ff", 255},
      {"16#FF", 255},
      {"2#101", 5},
      {"8#17", 15},
      {"10#09", 9},
      {"36#z", 35},
      {"36#Z", 35},
      {"37#Z", kNoValue},  // above base 36, "Z" is 61
      {"62#Z", 61},
      {"64#a", 10},
      {"64#A", 36},
      {"64#@", 62},
      {"64#_", 63},
      {"64#10", 64},
      // A digit outside the base, a base outside 2..64, a missing digit.
      {"08", kNoValue},
      {"09", kNoValue},
      {"2#102", kNoValue},
      {"0xg", kNoValue},
      {"16#g", kNoValue},
      {"1#1", kNoValue},
      {"65#1", kNoValue},
      {"0#1", kNoValue},
      {"10#", kNoValue},
      {"16##1", kNoValue},
      {"2#1#1", kNoValue},
      {"0x1#2", kNoValue},
      {"00x1", kNoValue},
      {"1_0", kNoValue},
      {"12a", kNoValue},
      {"1.5", kNoValue},
  });
}

TEST(ShellArithmetic, PrecedenceAndAssociativity) {
  ExpectCases({
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},
      {"100/10/5", 2},
      {"7%3", 1},
      {"-7/2", -3},
      {"-7%3", -1},
      {"7%-3", 1},
      {"2**10", 1024},
      {"2**3**2", 512},  // right-associative
      {"-2**2", 4},      // unary minus binds tighter than **
      {"0**0", 1},
      {"3**0", 1},
      {"2*3**2", 18},
      {"1 + 2 << 1", 6},
      {"1 << 2 + 1", 8},
      {"1 < 2 == 1", 1},
      {"5 > 3 > 0", 1},
      {"3 & 5 ^ 6 | 8", 15},
      {"1 | 2 ^ 3 & 1", 3},
      {"!0 + 1", 2},
      {"!5", 0},
      {"!!7", 1},
      {"~0", -1},
      {"~5 * 2", -12},
      {"- -1", 1},
      {"--1", 1},  // not a decrement: no name follows
      {"+-+-1", 1},
      {"-(-1)", 1},
      {"1+++2", 3},
      {"1---2", -1},
      {"++5", 5},
      {"2 <= 2", 1},
      {"2 >= 3", 0},
      {"2 != 2", 0},
      {"2 == 2", 1},
      {"1 && 2", 1},
      {"0 || 3", 1},
      {"0 || 0", 0},
      {"1 || 0 && 0", 1},  // && binds tighter than ||
      {"1 ? 2 : 3", 2},
      {"0 ? 2 : 3", 3},
      {"1 ? 2 : 3 ? 4 : 5", 2},
      {"0 ? 2 : 0 ? 4 : 5", 5},
      {"1 ? 2, 3 : 4", 3},
      {"0, 1 ? 5 : 6", 5},
      {"1, 2, 3", 3},
      {"((((1))))", 1},
      {"1 +\t2\n* 3", 7},
      {"", 0},
      {"   ", 0},
      {" \n\t", 0},
  });
}

TEST(ShellArithmetic, SyntaxErrorsHaveNoValue) {
  ExpectCases({
      {"1 2", kNoValue},
      {"(1", kNoValue},
      {"1)", kNoValue},
      {"()", kNoValue},
      {"(1)(2)", kNoValue},
      {"1,", kNoValue},
      {",1", kNoValue},
      {"1 +", kNoValue},
      {"* 1", kNoValue},
      {"1 ? 2", kNoValue},
      {"1 ?: 3", kNoValue},
      {"1 ? 2 :", kNoValue},
      {"5++", kNoValue},
      {"1 = 2", kNoValue},
      {"1 ||| 2", kNoValue},
      {"1 <> 2", kNoValue},
      {"1 === 1", kNoValue},
      {"2 **= 2", kNoValue},
      {"$x", kNoValue},
      {"1 +\r 2", kNoValue},  // a carriage return is not blank here
      {"1 \v+ 2", kNoValue},
      {std::string_view("1\0+2", 4), kNoValue},
      {"2**-1", kNoValue},
      {"0 && 2**-1", kNoValue},  // bash checks the exponent even when not evaluating
      {"0 && 08", kNoValue},     // and reads every constant
  });
}

TEST(ShellArithmetic, DivisionByZeroHasNoValue) {
  ExpectCases({
      {"1/0", kNoValue},
      {"1%0", kNoValue},
      {"5/(2-2)", kNoValue},
      {"0 && 1/0", 0},
      {"1 || 1%0", 1},
      {"1 ? 2 : 1/0", 2},
  });
}

TEST(ShellArithmetic, OverflowWrapsAsSixtyFourBits) {
  ExpectCases({
      {"9223372036854775807", kMax},
      {"9223372036854775807+1", kMin},
      {"9223372036854775808", kMin},
      {"-9223372036854775808", kMin},
      {"-9223372036854775807-2", kMax},
      {"99999999999999999999", 7766279631452241919},
      {"0x7fffffffffffffff * 2", -2},
      {"-9223372036854775808 * -1", kMin},
      {"-(-9223372036854775808)", kMin},
      {"-9223372036854775808 / -1", kMin},
      {"-9223372036854775808 % -1", 0},
      {"2**63", kMin},
      {"2**64", 0},
      {"3**40", -6289078614652622815},
      {"18446744073709551618#1", 1},  // the base wraps to 2, as in bash
      // The shift count is taken modulo 64, as x86-64 does.
      {"1<<63", kMin},
      {"1<<64", 1},
      {"1<<65", 2},
      {"1<<-1", kMin},
      {"-8>>1", -4},
      {"-1>>64", -1},
      {"-8>>65", -4},
  });
}

TEST(ShellArithmetic, VariablesAreReadAsExpressions) {
  const std::map<std::string, std::string> values = {
      {"n", "7"},     {"a", "b"},      {"b", "3"},        {"e", ""},
      {"sum", "n+b"}, {"blank", "  "}, {"bad", "1 +"},    {"self", "self"},
      {"p", "q"},     {"q", "p+1"},    {"hex", "0x10"},   {"octal", "08"},
      {"x[0]", "5"},  {"x[2]", "20"},  {"x[3]", "n - 1"}, {"i", "2"},
  };
  const std::set<std::string> unset = {"u", "v"};
  ExpectCases(
      {
          {"n", 7},
          {"n * 2", 14},
          {"a + 1", 4},  // a is b, b is 3
          {"sum", 10},
          {"e", 0},
          {"blank + 1", 1},
          {"u", 0},
          {"u + v + 1", 1},
          {"hex", 16},
          {"x[2]", 20},
          {"x[i]", 20},
          {"x[ i ]", 20},
          {"x[i+1]", 6},
          {"x[x[0]-3]", 20},
          {"x[ ]", 5},  // a blank subscript is element 0
          {"x[]", kNoValue},
          {"x[1", kNoValue},
          {"x]", kNoValue},
          {"x [0]", kNoValue},
          {"unknown", kNoValue},
          {"1 + unknown", kNoValue},
          {"x[1]", kNoValue},  // not in the map and x is not known to be unset
          {"x[unknown]", kNoValue},
          {"bad", kNoValue},
          {"octal", kNoValue},
          {"self", kNoValue},  // a cycle runs into the depth bound
          {"p", kNoValue},
      },
      values, unset);
}

TEST(ShellArithmetic, VariableDepthIsBounded) {
  // v0 is v1, v1 is v2, and so on to a number.
  const auto chain = [](int length) {
    std::map<std::string, std::string> values;
    for (int i = 0; i < length; ++i) values[Numbered('v', i)] = Numbered('v', i + 1);
    values[Numbered('v', length)] = "9";
    return values;
  };
  FakeVariables shallow(chain(40));
  EXPECT_EQ(EvaluateArithmetic("v0", shallow), 9);
  FakeVariables deep(chain(100));
  EXPECT_EQ(EvaluateArithmetic("v0", deep), kNoValue);

  // Each value names the next twice: read naively, 2^60 readings.
  std::map<std::string, std::string> doubling;
  for (int i = 0; i < 60; ++i) {
    const std::string next = Numbered('w', i + 1);
    doubling[Numbered('w', i)] = next + "+" + next;
  }
  doubling["w60"] = "1";
  FakeVariables wide(doubling);
  EXPECT_EQ(EvaluateArithmetic("w0", wide), kNoValue);
  FakeVariables narrow(doubling);
  EXPECT_EQ(EvaluateArithmetic("w50", narrow), 1024);
}

TEST(ShellArithmetic, AssignmentsAreRecorded) {
  using Assignment = FakeVariables::Assignment;
  struct AssignmentCase {
    std::string_view expression;
    std::optional<std::int64_t> expected;
    std::vector<Assignment> assignments;
  };
  const std::vector<AssignmentCase> cases = {
      {"a = 5", 5, {{"a", std::nullopt, 5}}},
      {"a = b = 7", 7, {{"b", std::nullopt, 7}, {"a", std::nullopt, 7}}},
      {"a = 1 ? 2 : 3", 2, {{"a", std::nullopt, 2}}},
      {"n += 2", 12, {{"n", std::nullopt, 12}}},
      {"n -= 2", 8, {{"n", std::nullopt, 8}}},
      {"n *= 3", 30, {{"n", std::nullopt, 30}}},
      {"n /= 3", 3, {{"n", std::nullopt, 3}}},
      {"n %= 3", 1, {{"n", std::nullopt, 1}}},
      {"n <<= 2", 40, {{"n", std::nullopt, 40}}},
      {"n >>= 1", 5, {{"n", std::nullopt, 5}}},
      {"n &= 6", 2, {{"n", std::nullopt, 2}}},
      {"n |= 5", 15, {{"n", std::nullopt, 15}}},
      {"n ^= 3", 9, {{"n", std::nullopt, 9}}},
      {"n++", 10, {{"n", std::nullopt, 11}}},
      {"n--", 10, {{"n", std::nullopt, 9}}},
      {"++n", 11, {{"n", std::nullopt, 11}}},
      {"--n", 9, {{"n", std::nullopt, 9}}},
      {"n++ + n", 21, {{"n", std::nullopt, 11}}},
      {"u++", 0, {{"u", std::nullopt, 1}}},
      {"c = 2, c *= 3, c", 6, {{"c", std::nullopt, 2}, {"c", std::nullopt, 6}}},
      {"a = (1, 2)", 2, {{"a", std::nullopt, 2}}},
      {"(a = 3) + n", 13, {{"a", std::nullopt, 3}}},
      {"n + (n = 3)", 13, {{"n", std::nullopt, 3}}},
      {"x[1] = 4", 4, {{"x", 1, 4}}},
      {"x[n - 9] += 2", 7, {{"x", 1, 7}}},
      {"x[2]++", 0, {{"x", 2, 1}}},
      // The subscript of "=" is evaluated after the right side, as in bash;
      // that of "+=" before it.
      {"i = 0, x[i++] = i", 0, {{"i", std::nullopt, 0}, {"i", std::nullopt, 1}, {"x", 0, 0}}},
      {"i = 0, x[i++] += i", 6, {{"i", std::nullopt, 0}, {"i", std::nullopt, 1}, {"x", 0, 6}}},
      // A name that is only assigned need not be known.
      {"fresh = 1", 1, {{"fresh", std::nullopt, 1}}},
      {"fresh += 1", kNoValue, {}},
      {"fresh++", kNoValue, {}},
      // The left side must be one name alone.
      {"1 = 2", kNoValue, {}},
      {"(a) = 3", kNoValue, {}},
      {"n + a = 3", kNoValue, {}},
      {"-a = 3", kNoValue, {}},
      {"1 ? 2 : a = 3", kNoValue, {}},
      // As in bash, the increment is made before the error is found.
      {"a++ = 3", kNoValue, {{"a", std::nullopt, 1}}},
      {"++a = 3", kNoValue, {{"a", std::nullopt, 1}}},
      {"++a++", kNoValue, {{"a", std::nullopt, 1}}},
      {"a++b", kNoValue, {{"a", std::nullopt, 1}}},
      {"n /= 0", kNoValue, {}},
      {"a = 1 / 0", kNoValue, {}},
  };
  for (const AssignmentCase& c : cases) {
    FakeVariables variables({{"n", "10"}, {"x[0]", "5"}, {"x[1]", "5"}}, {"a", "b", "c", "u", "x"});
    EXPECT_EQ(EvaluateArithmetic(c.expression, variables), c.expected)
        << "expression: \"" << c.expression << "\"";
    EXPECT_EQ(variables.assignments(), c.assignments) << "expression: \"" << c.expression << "\"";
  }
}

TEST(ShellArithmetic, BranchesNotTakenAreOnlyParsed) {
  const std::vector<Case> cases = {
      {"0 && unknown", 0},
      {"1 || unknown", 1},
      {"0 && unknown[unknown]", 0},
      {"0 && x[1+]", 0},  // bash does not read the subscript either
      {"1 || (unknown = 5)", 1},
      {"0 && unknown++", 0},
      {"1 ? 2 : unknown", 2},
      {"0 ? unknown : 3", 3},
      {"0 ? (unknown = 1) : 3", 3},
      {"1 ? 2 : (unknown += 1)", 2},
      {"0 && (1 || unknown)", 0},
      {"1 && unknown", kNoValue},
      {"0 || unknown", kNoValue},
      {"0 ? 2 : unknown", kNoValue},
      // Still parsed: a syntax error counts.
      {"0 && (1 +)", kNoValue},
      {"1 || 2 3", kNoValue},
      {"1 ? 2 : (3", kNoValue},
  };
  for (const Case& c : cases) {
    FakeVariables variables;
    EXPECT_EQ(EvaluateArithmetic(c.expression, variables), c.expected)
        << "expression: \"" << c.expression << "\"";
    EXPECT_TRUE(variables.assignments().empty()) << "expression: \"" << c.expression << "\"";
  }
  FakeVariables variables({{"a", "1"}}, {});
  EXPECT_EQ(EvaluateArithmetic("0 && a++, 1 || a++, 0 ? a++ : a", variables), 1);
  EXPECT_TRUE(variables.assignments().empty());
  EXPECT_EQ(variables.gets(), 1);
}

TEST(ShellArithmetic, NestingIsBounded) {
  FakeVariables variables;
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '(') + "1" +
           std::string(static_cast<std::size_t>(depth), ')');
  };
  EXPECT_EQ(EvaluateArithmetic(nested(100), variables), 1);
  EXPECT_EQ(EvaluateArithmetic(nested(10000), variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(std::string(10000, '('), variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(std::string(100000, '-') + "1", variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(std::string(100000, '!') + "1", variables), kNoValue);
  std::string powers;
  std::string conditionals;
  std::string alternatives;
  std::string assignments;
  std::string subscripts;
  for (int i = 0; i < 10000; ++i) {
    powers += "1**";
    conditionals += "1?";
    alternatives += ":1";
    assignments += "u=";
    subscripts += "x[";
  }
  EXPECT_EQ(EvaluateArithmetic(powers + "1", variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(conditionals + "1" + alternatives, variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(assignments + "1", variables), kNoValue);
  EXPECT_EQ(EvaluateArithmetic(subscripts + "0" + std::string(10000, ']'), variables), kNoValue);
  EXPECT_TRUE(variables.assignments().empty());

  // Long but flat: no limit but the input's length.
  std::string sum = "1";
  for (int i = 0; i < 200000; ++i) sum += " + 1";
  EXPECT_EQ(EvaluateArithmetic(sum, variables), 200001);
}

// A text bash reads as this expression. The expressions are the test's own
// constants, free of quotes.
std::string Quoted(std::string_view expression) {
  EXPECT_EQ(expression.find('\''), std::string_view::npos);
  return "'" + std::string(expression) + "'";
}

// The expected values are bash's own: each expression is evaluated by
// /bin/bash, in a subshell that prints ERR on an error.
TEST(ShellArithmetic, AgreesWithBash) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "/bin/bash not found";
  const std::vector<std::string_view> expressions = {
      "1+2*3",
      "2**3**2",
      "-2**2",
      "2**62*4",
      "0**0",
      "7%-3",
      "-7/2",
      "~5*2",
      "!0+1",
      "1+++2",
      "1---2",
      "++5",
      "- -1",
      "1<<2+1",
      "1+2<<1",
      "3&5^6|8",
      "1<2==1",
      "5>3>0",
      "1||0&&0",
      "1?2:3?4:5",
      "0?2:0?4:5",
      "1?2,3:4",
      "0,1?5:6",
      "1, 2, 3",
      "(((1+2)))*3",
      "1 +\t2\n* 3",
      "",
      " ",
      "16#ff",
      "2#101",
      "0x1f",
      "0X1F",
      "0x",
      "017",
      "10#09",
      "36#z",
      "36#Z",
      "37#Z",
      "62#Z",
      "64#A",
      "64#@",
      "64#_",
      "08",
      "2#102",
      "1#1",
      "65#1",
      "0#1",
      "10#",
      "16##1",
      "0x1#2",
      "00x1",
      "18446744073709551618#1",
      "9223372036854775807+1",
      "9223372036854775808",
      "99999999999999999999",
      "-9223372036854775808*-1",
      "-9223372036854775808/-1",
      "-9223372036854775808%-1",
      "2**63",
      "2**64",
      "3**40",
      "2**-1",
      "0&&2**-1",
      "0&&08",
      "1<<63",
      "1<<64",
      "1<<65",
      "1<<-1",
      "-8>>1",
      "-1>>64",
      "-8>>65",
      "1/0",
      "1%0",
      "0&&1/0",
      "1||1%0",
      "1?2:1/0",
      "1 2",
      "(1",
      "1)",
      "()",
      "1,",
      ",1",
      "1?:3",
      "1?2",
      "5++",
      "1=2",
      "1|||2",
      "1<>2",
      "1===1",
      "2**=2",
      "1.5",
      "1 +\r 2",
  };
  std::string command =
      "/bin/bash -c 'for e in \"$@\"; do ( echo $(( $e )) ) 2>/dev/null || echo ERR; done' bash";
  for (const std::string_view expression : expressions) command += " " + Quoted(expression);
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), n);
  ASSERT_EQ(pclose(pipe), 0);

  std::istringstream lines(output);
  for (const std::string_view expression : expressions) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "no output for \"" << expression << "\"";
    const std::optional<std::int64_t> expected =
        line == "ERR" ? kNoValue : std::optional<std::int64_t>(std::stoll(line));
    FakeVariables variables;
    EXPECT_EQ(EvaluateArithmetic(expression, variables), expected)
        << "expression: \"" << expression << "\", bash: " << line;
  }
}

}  // namespace
}  // namespace ostrel::shell
