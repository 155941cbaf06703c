// SPDX-License-Identifier: Apache-2.0
// The JSON span editor: the member at a path set or deleted in the text's own
// style, comments and everything else kept byte for byte, and the refusals.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/json/edit.h"

namespace {

using ostrel::setup::Apply;
using ostrel::setup::Delete;
using ostrel::setup::JsonRefusal;
using ostrel::setup::JsonSyntax;
using ostrel::setup::Modify;
using ostrel::setup::Node;
using ostrel::setup::PathEdit;
using ostrel::setup::ReadDocument;

constexpr JsonSyntax kCommented{.comments = true};

std::string Edited(std::string_view text, const PathEdit& edit) {
  EXPECT_EQ(edit.problem, "") << text;
  return Apply(text, edit.edits).value_or("(overlapping edits)");
}

TEST(SetupJsonEdit, ModifySetsTheMemberInTheFilesOwnStyle) {
  const struct {
    std::string_view text;
    std::vector<std::string> path;
    std::string_view expected;
  } cases[] = {
      // Replaced in place; nothing else moves.
      {R"({"a": 1, "b": 2})", {"a"}, R"({"a": "x", "b": 2})"},
      {"{\n  // keep\n  \"a\": 1\n}\n", {"a"}, "{\n  // keep\n  \"a\": \"x\"\n}\n"},
      // Added after the last member, with its separator and indentation.
      {R"({"a":1})", {"b"}, R"({"a":1,"b":"x"})"},
      {R"({"a": 1, "c": 3})", {"b"}, R"({"a": 1, "c": 3, "b": "x"})"},
      // A file that writes a blank before its commas (found by the fuzzer).
      {R"({"a": {"b":1} , "c": [1, 3]})", {"a", "d"}, R"({"a": {"b":1, "d": "x"} , "c": [1, 3]})"},
      {"{\n    \"a\": 1\n}\n", {"b"}, "{\n    \"a\": 1,\n    \"b\": \"x\"\n}\n"},
      {"{\r\n\t\"a\": 1\r\n}\r\n", {"b"}, "{\r\n\t\"a\": 1,\r\n\t\"b\": \"x\"\r\n}\r\n"},
      // The objects on the way that are missing are made.
      {"{\n  \"a\": {\n    \"b\": 1\n  }\n}",
       {"a", "c"},
       "{\n  \"a\": {\n    \"b\": 1,\n    \"c\": \"x\"\n  }\n}"},
      {"{\n  \"a\": 1\n}", {"p", "q"}, "{\n  \"a\": 1,\n  \"p\": {\n    \"q\": \"x\"\n  }\n}"},
      {"{}", {"a"}, "{\n  \"a\": \"x\"\n}"},
      // A text of blanks or comments gets a new document below them.
      {"", {"a", "b"}, "{\n  \"a\": {\n    \"b\": \"x\"\n  }\n}\n"},
      {"// settings\n", {"a"}, "// settings\n{\n  \"a\": \"x\"\n}\n"},
  };
  for (const auto& c : cases) {
    const auto document = ReadDocument(c.text, kCommented);
    EXPECT_EQ(Edited(c.text, Modify(document, c.path, Node::String("x"))), c.expected) << c.text;
  }
}

TEST(SetupJsonEdit, ModifyWritesContainersAsTheFileDoes) {
  Node value = Node::Object();
  value.Add("n", Node::Number(30)).Add("l", Node::Array({Node::String("y")}));
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {R"({"a":1})", R"({"a":1,"v":{"n":30,"l":["y"]}})"},
      {R"({"a": 1})", R"({"a": 1, "v": {"n": 30, "l": ["y"]}})"},
      {"{\n  \"a\": 1\n}",
       "{\n  \"a\": 1,\n  \"v\": {\n    \"n\": 30,\n    \"l\": [\n      \"y\"\n    ]\n  }\n}"},
  };
  for (const auto& c : cases) {
    const auto document = ReadDocument(c.text, kCommented);
    EXPECT_EQ(Edited(c.text, Modify(document, {"v"}, value)), c.expected) << c.text;
  }
}

TEST(SetupJsonEdit, DeleteTakesTheMemberAndItsSeparator) {
  const struct {
    std::string_view text;
    std::vector<std::string> path;
    std::string_view expected;
  } cases[] = {
      {R"({"a": 1, "b": 2, "c": 3})", {"b"}, R"({"a": 1, "c": 3})"},
      {R"({"a": 1, "b": 2})", {"a"}, R"({"b": 2})"},
      {R"({"a": 1, "b": 2})", {"b"}, R"({"a": 1})"},
      {R"({"a": 1})", {"a"}, R"({})"},
      {R"({"a": 1, /* about b */ "b": 2})", {"b"}, R"({"a": 1 /* about b */})"},
      {R"({"a": {"b": 1, "c": 2}})", {"a", "c"}, R"({"a": {"b": 1}})"},
      // Nothing there: no edits.
      {R"({"a": 1})", {"z"}, R"({"a": 1})"},
      {R"({"a": 1})", {"z", "y"}, R"({"a": 1})"},
  };
  for (const auto& c : cases) {
    const auto document = ReadDocument(c.text, kCommented);
    EXPECT_EQ(Edited(c.text, Delete(document, c.path)), c.expected) << c.text;
  }
}

TEST(SetupJsonEdit, RefusesWhatItCannotEditSoundly) {
  const struct {
    std::string text;
    std::vector<std::string> path;
    std::string_view problem;
  } cases[] = {
      {R"({"a": {}, "a": {}})", {"a", "b"}, "has \"a\" twice on the path"},
      {R"({"a": 1, "a": 2})", {"a"}, "has \"a\" twice on the path"},
      {R"({"a": [1]})", {"a", "b"}, "\"a\" is not an object"},
      {R"([1, 2])", {"a"}, "the top level is not a JSON object"},
      {std::string("{\"a\": \"\0\"}", 10), {"a"}, "holds a NUL byte"},
      {std::string(600, '[') + std::string(600, ']'), {"a"}, "nests deeper than 512 levels"},
      {R"({"a": 1,})", {"a"}, "is not valid JSON"},
      {R"({"a": 1})", {}, "the path is empty"},
  };
  for (const auto& c : cases) {
    const auto document = ReadDocument(c.text, kCommented);
    for (const PathEdit& edit :
         {Modify(document, c.path, Node::String("x")), Delete(document, c.path)}) {
      EXPECT_EQ(edit.problem, c.problem) << c.text.substr(0, 40);
      EXPECT_TRUE(edit.edits.empty());
    }
  }
}

TEST(SetupJsonEdit, TellsRefusalsApartByCode) {
  const struct {
    std::string text;
    JsonSyntax syntax;
    JsonRefusal code;
  } cases[] = {
      {"{}", {}, JsonRefusal::kNone},
      {"// c\n{}", {}, JsonRefusal::kComments},
      {"// c\n{}", kCommented, JsonRefusal::kNone},
      {"\xff\xfe{}", {}, JsonRefusal::kNotUtf8},
      {"{\"a\": \"\xc3\"}", {}, JsonRefusal::kNotUtf8},
      {std::string("{\0}", 3), {}, JsonRefusal::kNul},
      {std::string(600, '[') + std::string(600, ']'), {}, JsonRefusal::kTooDeep},
      {"{,}", {}, JsonRefusal::kNotJson},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadDocument(c.text, c.syntax).scanned.code, c.code) << c.text.substr(0, 20);
  }
}

}  // namespace
