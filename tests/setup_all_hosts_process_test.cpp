// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-setup install and remove with --host all and --json: every host
// the scope applies to, in table order, one result each; a host's refusal
// does not stop the others; and the system scope's files given back as they
// were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_text.h"
#include "process_runner.h"
#include "setup_home.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::FileText;
using ostrel::testing::Home;
using ostrel::testing::ProcessResult;

// Every file under `root` with its text, by path; folders with "/".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      tree[name] = FileText(entry.path());
    }
  }
  return tree;
}

// host → result, in the order of the document, and the document's exit status.
struct Results {
  std::vector<std::pair<std::string, std::string>> results;
  int exit_status = -1;
};

Results Read(const ProcessResult& run) {
  Results read;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  for (const nlohmann::json& result : document["results"]) {
    read.results.emplace_back(result["host"], result["result"]);
  }
  read.exit_status = document["exit_status"];
  return read;
}

std::vector<std::pair<std::string, std::string>> Each(const std::vector<std::string>& hosts,
                                                      const std::string& result) {
  std::vector<std::pair<std::string, std::string>> each;
  for (const std::string& host : hosts) each.emplace_back(host, result);
  return each;
}

// A tree being built, with a copy of the hook in it: a link in the tree is
// read inside it.
fs::path ImageWithHook(const Home& home) {
  const fs::path root = home.dir.path() / "image";
  fs::create_directories(root / "usr/bin");
  fs::copy_file(OSTREL_HOOK_PATH, root / "usr/bin/qz-ostrel-hook");
  return root;
}

// The command line of an install (with the hook and an endpoint) or a remove
// of the host's system layer under `root`.
std::vector<std::string> SystemCommand(const std::string& command, const std::string& host,
                                       const fs::path& root) {
  std::vector<std::string> args = {command,  "--host", host,         "--scope",
                                   "system", "--root", root.string()};
  if (command == "install") {
    args.insert(args.end(), {"--endpoint", "/run/agent.sock", "--hook", "/usr/bin/qz-ostrel-hook"});
  }
  return args;
}

// Every host with a system layer, written under a tree and taken out again:
// the tree is as it was, an administrator's own settings file included.
TEST(SetupAllHosts, SystemScopeCoversEveryHostAndGivesTheTreeBack) {
  Home home;
  const fs::path root = ImageWithHook(home);
  fs::create_directories(root / "etc/gemini-cli");
  std::ofstream(root / "etc/gemini-cli/settings.json") << "{\"ui\": {\"theme\": \"dark\"}}\n";
  const std::map<std::string, std::string> before = Tree(root);
  const std::vector<std::string> where = {"--host", "all",         "--scope", "system",
                                          "--root", root.string(), "--json"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.end(), where.begin(), where.end());
    return home.Run(args);
  };
  const std::vector<std::string> install = {"install", "--endpoint", "/run/agent.sock", "--hook",
                                            "/usr/bin/qz-ostrel-hook"};
  const std::vector<std::string> hosts = {"claude", "gemini",   "qwen", "codex",
                                          "droid",  "opencode", "kilo"};

  std::vector<std::string> dry_install = install;
  dry_install.push_back("--dry-run");
  const ProcessResult dry = run(dry_install);
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(Read(dry).results, Each(hosts, "changed"));
  EXPECT_EQ(Tree(root), before);

  const ProcessResult first = run(install);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(Read(first).results, Each(hosts, "changed"));
  const ProcessResult second = run(install);
  EXPECT_EQ(Read(second).results, Each(hosts, "unchanged"));
  EXPECT_EQ(Read(second).exit_status, 0);

  const ProcessResult dry_remove = run({"remove", "--dry-run"});
  EXPECT_EQ(Read(dry_remove).results, Each(hosts, "changed"));
  const ProcessResult removed = run({"remove"});
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(Read(removed).results, Each(hosts, "changed"));
  EXPECT_EQ(Tree(root), before);
  EXPECT_EQ(Read(run({"remove"})).results, Each(hosts, "unchanged"));
}

// What an administrator had before the system scope was installed for every
// host, and kept by remove even where it is empty: remove takes out only what
// install recorded that it made.
struct Before {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // path in the tree, text
  std::vector<std::string> folders;                        // empty folders
};

TEST(SetupAllHosts, SystemRemoveGivesBackExactlyWhatWasThere) {
  const Before cases[] = {
      {"nothing of any host", {}, {}},
      {"an opencode.json without a plugin list",
       {{"etc/opencode/opencode.json", "{\n  \"theme\": \"dark\"\n}\n"}},
       {}},
      {"an opencode.json with an empty plugin list",
       {{"etc/opencode/opencode.json", "{\"plugin\": []}"}},
       {}},
      {"Droid's own empty PreToolUse list",
       {{"etc/factory/settings.json", "{\"hooks\": {\"PreToolUse\": []}}\n"}},
       {}},
      {"Droid's own empty hooks object", {{"etc/factory/settings.json", "{\"hooks\": {}}"}}, {}},
      {"an empty host folder and an empty plugins folder", {}, {"etc/codex", "etc/kilo/plugins"}},
      {"a folder of records already there", {}, {"var/lib/qz-ostrel-hook"}},
  };
  for (const Before& row : cases) {
    SCOPED_TRACE(row.what);
    Home home;
    const fs::path root = ImageWithHook(home);
    for (const auto& [path, text] : row.files) {
      fs::create_directories((root / path).parent_path());
      std::ofstream(root / path) << text;
    }
    for (const std::string& folder : row.folders) fs::create_directories(root / folder);
    const std::map<std::string, std::string> before = Tree(root);
    const ProcessResult installed = home.Run(SystemCommand("install", "all", root));
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_TRUE(fs::exists(root / "var/lib/qz-ostrel-hook/droid.json"));
    const ProcessResult removed = home.Run(SystemCommand("remove", "all", root));
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Tree(root), before);
  }
}

// A registration that install did not record (an older version's, which
// wrote no locks) is taken out as before: a file holding just what install
// writes goes, and so do the folders left empty up to the host's own.
TEST(SetupAllHosts, SystemRemoveWithoutARecordTakesOutEmptyFolders) {
  Home home;
  const fs::path root = ImageWithHook(home);
  fs::create_directories(root / "etc/codex");
  std::vector<std::string> install = SystemCommand("install", "codex", root);
  install.push_back("--no-lock");
  ASSERT_EQ(home.Run(install).status, 0);
  fs::remove_all(root / "var");
  const ProcessResult removed = home.Run(SystemCommand("remove", "codex", root));
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(fs::exists(root / "etc/codex"));
}

// Over a registration without a record, install writes no locks, whether
// they go in the system file (Gemini) or a file of their own (Codex), and
// says so: remove could not take them out. The tree stays as it was, and
// remove then takes out the registration as before.
TEST(SetupAllHosts, SystemInstallWithoutARecordWritesNoLocks) {
  const struct {
    std::string host;
    std::string folder;  // the host's system folder in the tree
  } cases[] = {{"gemini", "etc/gemini-cli"}, {"codex", "etc/codex"}};
  for (const auto& [host, folder] : cases) {
    SCOPED_TRACE(host);
    Home home;
    const fs::path root = ImageWithHook(home);
    std::vector<std::string> install = SystemCommand("install", host, root);
    install.push_back("--no-lock");
    ASSERT_EQ(home.Run(install).status, 0);
    install.pop_back();
    fs::remove_all(root / "var");
    const std::map<std::string, std::string> before = Tree(root);
    const ProcessResult installed = home.Run(install);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.err.find("qz-ostrel-setup: warning: no locks written: the registration "
                                 "there is an older version's"),
              std::string::npos)
        << installed.err;
    EXPECT_EQ(Tree(root), before);
    const ProcessResult removed = home.Run(SystemCommand("remove", host, root));
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_FALSE(fs::exists(root / folder));
  }
}

// In the user's scope, the hosts whose configuration folder exists; a file
// that cannot be edited refuses its host alone, and the exit status says so.
TEST(SetupAllHosts, UserScopeCoversTheHostsSetUpAndGoesOnAfterARefusal) {
  Home home;
  fs::create_directories(home.dir.path() / ".claude");
  fs::create_directories(home.dir.path() / ".gemini");
  std::ofstream(home.dir.path() / ".gemini/settings.json") << "not json";
  const std::vector<std::string> install = {"install", "--host", "all", "--endpoint",
                                            "/run/agent.sock"};

  const ProcessResult text = home.Run(install);
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out.rfind("claude: installed: ", 0), 0u) << text.out;
  EXPECT_NE(text.err.find("\ngemini: qz-ostrel-setup: " +
                          (home.dir.path() / ".gemini/settings.json").string() + ": "),
            std::string::npos)
      << text.err;

  std::vector<std::string> json = install;
  json.push_back("--json");
  const ProcessResult run = home.Run(json);
  EXPECT_EQ(run.status, 1);
  const nlohmann::json document = nlohmann::json::parse(run.out);
  ASSERT_EQ(document["results"].size(), 2u) << run.out;
  EXPECT_EQ(document["results"][0]["host"], "claude");
  EXPECT_EQ(document["results"][0]["scope"], "user");
  EXPECT_EQ(document["results"][0]["result"], "unchanged");
  EXPECT_EQ(document["results"][0]["file"], (home.dir.path() / ".claude/settings.json").string());
  EXPECT_EQ(document["results"][1]["host"], "gemini");
  EXPECT_EQ(document["results"][1]["result"], "refused");
  EXPECT_NE(document["results"][1]["reason"].get<std::string>().find("settings.json"),
            std::string::npos);
  EXPECT_EQ(document["exit_status"], 1);
  EXPECT_EQ(FileText(home.dir.path() / ".gemini/settings.json"), "not json");

  EXPECT_EQ(home.Run({"test", "--host", "all"}).status, 2);
}

}  // namespace
