// SPDX-License-Identifier: Apache-2.0
#include "protocol/response.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ostrel::protocol {
namespace {

TEST(ParseResponse, ReadsValidReplies) {
  struct Case {
    std::string_view line;
    Verdict verdict;
  };
  const Case cases[] = {
      {R"({"v":1,"verdict":"deny"})", Verdict::kDeny},
      {R"({"v":1,"verdict":"allow"})", Verdict::kAllow},
      {R"({"verdict":"deny","v":1})", Verdict::kDeny},
      {R"({"v":1,"reason":"phishing","verdict":"deny","extra":[1,{}]})", Verdict::kDeny},
      {" \t{ \"v\" : 1 , \"verdict\" : \"allow\" }\r ", Verdict::kAllow},
  };
  for (const Case& c : cases) {
    Response response;
    response.verdict = c.verdict == Verdict::kDeny ? Verdict::kAllow : Verdict::kDeny;
    ASSERT_TRUE(ParseResponse(c.line, response)) << c.line;
    EXPECT_EQ(response.verdict, c.verdict) << c.line;
    EXPECT_EQ(response.version, kProtocolVersion) << c.line;
  }
}

TEST(ParseResponse, RejectsObjectsWithABadVersionOrVerdict) {
  const std::string_view cases[] = {
      R"({"v":2,"verdict":"deny"})",    R"({"v":0,"verdict":"deny"})",
      R"({"v":-1,"verdict":"deny"})",   R"({"v":1.0,"verdict":"deny"})",
      R"({"v":1e0,"verdict":"deny"})",  R"({"v":"1","verdict":"deny"})",
      R"({"v":true,"verdict":"deny"})", R"({"v":null,"verdict":"deny"})",
      R"({"v":[1],"verdict":"deny"})",  R"({"verdict":"deny"})",
      R"({"v":1,"verdict":"Deny"})",    R"({"v":1,"verdict":"block"})",
      R"({"v":1,"verdict":""})",        R"({"v":1,"verdict":1})",
      R"({"v":1,"verdict":null})",      R"({"v":1})",
  };
  for (std::string_view line : cases) {
    Response response;
    EXPECT_FALSE(ParseResponse(line, response)) << line;
  }
}

// Integers that wrap to 1 when cut to 32 or 64 bits must not pass for
// version 1.
TEST(ParseResponse, RejectsIntegersThatWrapToVersionOne) {
  const std::string_view cases[] = {
      R"({"v":4294967297,"verdict":"deny"})",            // 2^32 + 1
      R"({"v":8589934593,"verdict":"deny"})",            // 2^33 + 1
      R"({"v":-4294967295,"verdict":"deny"})",           // -2^32 + 1
      R"({"v":-9223372036854775807,"verdict":"deny"})",  // -2^63 + 1
      R"({"v":9223372036854775809,"verdict":"deny"})",   // 2^63 + 1
      R"({"v":18446744073709551617,"verdict":"deny"})",  // 2^64 + 1
  };
  for (std::string_view line : cases) {
    Response response;
    EXPECT_FALSE(ParseResponse(line, response)) << line;
  }
}

TEST(ParseResponse, RejectsLinesThatAreNotExactlyOneObject) {
  const std::string_view cases[] = {
      "",
      "   ",
      R"([{"v":1,"verdict":"deny"}])",
      R"("deny")",
      R"({"v":1,"verdict":"deny"} {"v":1,"verdict":"allow"})",
      R"({"v":1,"verdict":"deny"}x)",
      R"({"v":1,"verdict":"deny"} // note)",
      R"({/* note */"v":1,"verdict":"deny"})",
      R"({"v":1,"verdict":"deny")",
      "{\"v\":1,\"verdict\":\"de\xffny\"}",
  };
  for (std::string_view line : cases) {
    Response response;
    EXPECT_FALSE(ParseResponse(line, response)) << line;
  }
}

}  // namespace
}  // namespace ostrel::protocol
