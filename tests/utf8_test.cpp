// SPDX-License-Identifier: Apache-2.0
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ostrel::utf8 {
namespace {

TEST(Utf8, TellsWellFormedFromIllFormed) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"", true},
      {"/usr/local/bin/qz-ostrel-hook", true},
      {"/Users/jos\xC3\xA9/\xE2\x82\xAC/\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"a\0b"sv, true},             // NUL is a character; callers refuse it where it matters
      {"/tmp/\xFF", false},         // never a UTF-8 byte
      {"\x80", false},              // stray continuation
      {"\xC3", false},              // truncated
      {"\xE2\x82", false},          // truncated
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xF0\x80\x80\xAF", false},  // overlong "/"
      {"\xED\xA0\x80", false},      // U+D800, a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},  // never a UTF-8 byte
      {"\xC3\x28", false},          // second byte not a continuation
      {"\xE2\x82\x28", false},      // third byte not a continuation
  };
  for (const auto& c : cases) EXPECT_EQ(IsValid(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace ostrel::utf8
