// SPDX-License-Identifier: Apache-2.0
// The record of what a system-scope install made: its text read back, any
// other text refused, the containers an edit added and the locks it wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "setup/registration/install_record.h"

namespace {

using ostrel::setup::AddedContainers;
using ostrel::setup::InstallRecord;
using ostrel::setup::LockMadeIn;
using ostrel::setup::MadeIn;
using ostrel::setup::MadeLock;
using ostrel::setup::MemberPath;
using ostrel::setup::Merged;
using ostrel::setup::ReadRecord;
using ostrel::setup::RecordText;

TEST(InstallRecord, ReadsBackWhatItWrote) {
  const InstallRecord record{
      .files = {{.path = "/etc/opencode/opencode.json", .file = false, .containers = {{"plugin"}}},
                {.path = "/etc/x \"y\".json", .file = true, .containers = {{"hooks", "Pre"}}}},
      .folders = {"/etc/codex", "/etc/codex/more"}};
  const std::optional<InstallRecord> read = ReadRecord(RecordText(record));
  ASSERT_TRUE(read);
  EXPECT_EQ(RecordText(*read), RecordText(record));
  ASSERT_NE(MadeIn(*read, "/etc/x \"y\".json"), nullptr);
  EXPECT_TRUE(MadeIn(*read, "/etc/x \"y\".json")->file);
  EXPECT_EQ(MadeIn(*read, "/etc/other.json"), nullptr);
  EXPECT_TRUE(ReadRecord(RecordText({})));
}

// A lock's setting, the value it replaced and the items it added come back;
// a record written before there were locks reads as having none.
TEST(InstallRecord, ReadsBackTheLocks) {
  const InstallRecord record{
      .files = {{.path = "/etc/gemini-cli/settings.json",
                 .file = false,
                 .containers = {{"security"}},
                 .locks = {{.setting = {"security", "folderTrust", "enabled"}, .was = "true"},
                           {.setting = {"advanced", "excludedEnvVars"},
                            .items = {"GEMINI_RESTRICTED_MODE"}}}}},
      .folders = {}};
  const std::optional<InstallRecord> read = ReadRecord(RecordText(record));
  ASSERT_TRUE(read);
  EXPECT_EQ(RecordText(*read), RecordText(record));
  const MadeLock* trust = LockMadeIn(read->files[0], {"security", "folderTrust", "enabled"});
  ASSERT_NE(trust, nullptr);
  EXPECT_EQ(trust->was, "true");
  const MadeLock* list = LockMadeIn(read->files[0], {"advanced", "excludedEnvVars"});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->was, std::nullopt);
  EXPECT_EQ(list->items, std::vector<std::string>{"GEMINI_RESTRICTED_MODE"});
  EXPECT_EQ(LockMadeIn(read->files[0], {"hooksConfig", "enabled"}), nullptr);

  const std::optional<InstallRecord> older = ReadRecord(
      R"({"files": [{"path": "/a", "created": true, "containers": []}], "folders": []})");
  ASSERT_TRUE(older);
  EXPECT_TRUE(older->files[0].locks.empty());
  for (
      const char* text : {
          R"({"files": [{"path": "/a", "created": true, "containers": [], "locks": {}}], "folders": []})",
          R"({"files": [{"path": "/a", "created": true, "containers": [], "locks": [{"setting": [], "was": null, "items": []}]}], "folders": []})",
          R"({"files": [{"path": "/a", "created": true, "containers": [], "locks": [{"setting": ["a"], "was": 1, "items": []}]}], "folders": []})",
      }) {
    EXPECT_FALSE(ReadRecord(text)) << text;
  }
}

TEST(InstallRecord, RefusesAnyOtherText) {
  for (const char* text :
       {"", "[]", "{}", "not json", R"({"files": [], "folders": [1]})",
        R"({"files": [{"path": "/a", "created": true}], "folders": []})",
        R"({"files": [{"path": "/a", "created": true, "containers": [[]]}], "folders": []})",
        R"({"files": [{"path": 1, "created": true, "containers": []}], "folders": []})",
        R"({"files": {}, "folders": []})"}) {
    EXPECT_FALSE(ReadRecord(text)) << text;
  }
}

TEST(InstallRecord, MergesWithoutRepeating) {
  const InstallRecord first{.files = {{.path = "/a", .file = true, .containers = {{"hooks"}}}},
                            .folders = {"/etc/a"}};
  const InstallRecord again{
      .files = {{.path = "/a", .file = false, .containers = {{"hooks"}, {"plugin"}}}},
      .folders = {"/etc/a", "/etc/b"}};
  const InstallRecord merged = Merged(first, again);
  ASSERT_EQ(merged.files.size(), 1u);
  EXPECT_TRUE(merged.files[0].file);
  EXPECT_EQ(merged.files[0].containers, (std::vector<MemberPath>{{"hooks"}, {"plugin"}}));
  EXPECT_EQ(merged.folders.size(), 2u);
}

// A second install that finds the lock in place keeps what the first one
// found there; items added later join the first ones.
TEST(InstallRecord, MergedLocksKeepTheFirstValue) {
  const InstallRecord first{.files = {{.path = "/a",
                                       .locks = {{.setting = {"x", "enabled"}, .was = "true"},
                                                 {.setting = {"list"}, .items = {"A"}}}}},
                            .folders = {}};
  const InstallRecord again{.files = {{.path = "/a",
                                       .locks = {{.setting = {"x", "enabled"}},
                                                 {.setting = {"list"}, .items = {"A", "B"}}}}},
                            .folders = {}};
  const InstallRecord merged = Merged(first, again);
  ASSERT_EQ(merged.files.size(), 1u);
  ASSERT_EQ(merged.files[0].locks.size(), 2u);
  EXPECT_EQ(merged.files[0].locks[0].was, "true");
  EXPECT_EQ(merged.files[0].locks[1].items, (std::vector<std::string>{"A", "B"}));
}

TEST(InstallRecord, FindsTheContainersAnEditAdded) {
  const struct {
    std::string before;
    std::string after;
    std::vector<MemberPath> added;
  } cases[] = {
      {"", R"({"hooks": {"PreToolUse": [{"a": {}}]}})", {{"hooks"}, {"hooks", "PreToolUse"}}},
      {R"({"hooks": {}})", R"({"hooks": {"PreToolUse": []}})", {{"hooks", "PreToolUse"}}},
      {R"({"hooks": {"PreToolUse": []}})", R"({"hooks": {"PreToolUse": [1]}})", {}},
      {R"({"theme": "dark"})", R"({"theme": "dark", "plugin": ["/p"]})", {{"plugin"}}},
      {R"({"plugin": "x"})", R"({"plugin": ["x"]})", {{"plugin"}}},
      {"not json", R"({"plugin": []})", {{"plugin"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddedContainers(c.before, c.after, {}), c.added) << c.before << " → " << c.after;
  }
}

}  // namespace
