// SPDX-License-Identifier: Apache-2.0
// Gemini CLI's trusted-folders file: which rule decides a folder's trust.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/status/trusted_folders.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::setup::UntrustingRule;

TEST(TrustedFolders, TheLongestRuleThatHoldsTheFolderDecides) {
  const ostrel::testing::TempDir dir;
  const fs::path project = dir.path() / "work" / "project";
  fs::create_directories(project);
  fs::create_directory_symlink(project, dir.path() / "link");
  const std::string work = (dir.path() / "work").string();
  const std::string here = project.string();
  const struct {
    std::string name;
    std::string text;
    std::optional<std::string> rule;
  } cases[] = {
      {"the folder", "{\"" + here + "\": \"DO_NOT_TRUST\"}", here},
      {"a folder above", "{\"" + work + "\": \"DO_NOT_TRUST\"}", work},
      {"through a link", "{\"" + (dir.path() / "link").string() + "\": \"DO_NOT_TRUST\"}",
       (dir.path() / "link").string()},
      {"comments", "// mine\n{\"" + here + "/\": /* no */ \"DO_NOT_TRUST\"}", here + "/"},
      {"trusted inside an untrusted one",
       "{\"" + work + "\": \"DO_NOT_TRUST\", \"" + here + "\": \"TRUST_FOLDER\"}", std::nullopt},
      {"untrusted inside a trusted one",
       "{\"" + here + "\": \"DO_NOT_TRUST\", \"" + work + "\": \"TRUST_FOLDER\"}", here},
      {"the parent trusted",
       "{\"" + here + "/x\": \"TRUST_PARENT\", \"" + work + "\": \"DO_NOT_TRUST\"}", std::nullopt},
      {"trusted", "{\"" + here + "\": \"TRUST_FOLDER\"}", std::nullopt},
      {"another folder", "{\"" + here + "-other\": \"DO_NOT_TRUST\"}", std::nullopt},
      {"a folder inside", "{\"" + here + "/sub\": \"DO_NOT_TRUST\"}", std::nullopt},
      {"written twice, the last wins",
       "{\"" + here + "\": \"DO_NOT_TRUST\", \"" + here + "\": \"TRUST_FOLDER\"}", std::nullopt},
      {"a level Gemini refuses", "{\"" + here + "\": \"DO_NOT_TRUST\", \"/\": \"MAYBE\"}",
       std::nullopt},
      {"not an object", "[\"" + here + "\"]", std::nullopt},
      {"not JSON", "{\"" + here + "\": DO_NOT_TRUST}", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UntrustingRule(c.text, project, "DO_NOT_TRUST"), c.rule) << c.name;
  }
}

}  // namespace
