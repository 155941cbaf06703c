// SPDX-License-Identifier: Apache-2.0
// Registering and removing the hook in real files, on the fixtures under
// fixtures/setup/: the resulting bytes, the refusals that leave a file as it
// was, dry runs, links, read-only files and the executable hook file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "file_text.h"
#include "host/host.h"
#include "setup/registration/edit_file.h"
#include "setup/registration/hook_entries.h"
#include "setup/registration/registration.h"
#include "setup_invocation.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ostrel::FindHost;
using ostrel::setup::EditFile;
using ostrel::setup::FindRegistration;
using ostrel::setup::Install;
using ostrel::setup::kExitOk;
using ostrel::setup::kExitRefused;
using ostrel::setup::Outcome;
using ostrel::setup::Remove;
using ostrel::testing::FileText;
using ostrel::testing::InvocationOf;
using ostrel::testing::kDryRun;
using ostrel::testing::kWrite;
using ostrel::testing::TempDir;

const fs::path kFixtures = fs::path(OSTREL_FIXTURES_DIR) / "setup";
constexpr std::string_view kHook = "/opt/q/bin/qz-ostrel-hook";
constexpr std::string_view kEndpoint = "/run/agent.sock";

std::string Command(std::string_view agent) {
  return std::string(kHook) + " --agent " + std::string(agent) + " --endpoint " +
         std::string(kEndpoint);
}

// A fixture copied to <temp>/<name>, or no file when `fixture` is empty.
fs::path Placed(const TempDir& dir, std::string_view fixture) {
  const fs::path file = dir.path() / "host" / "settings.json";
  if (!fixture.empty()) {
    fs::create_directories(file.parent_path());
    fs::copy_file(kFixtures / fixture, file);
  }
  return file;
}

TEST(SetupRegistration, InstallWritesTheExpectedFile) {
  const struct {
    std::string_view host;
    std::string_view fixture;  // empty: no file yet
    std::string_view expected;
    std::string_view report;
  } cases[] = {
      {"claude", "", "empty.claude.installed.json", "installed: "},
      {"claude", "empty.json", "empty.claude.installed.json", "installed: "},
      {"claude", "claude-other-hooks.json", "claude-other-hooks.installed.json", "installed: "},
      {"claude", "claude-ours-old-endpoint.json", "claude-ours-old-endpoint.installed.json",
       "updated: "},
      {"cursor", "cursor-other-hooks.json", "cursor-other-hooks.installed.json", "installed: "},
      {"copilot", "copilot-command-member.json", "copilot-command-member.installed.json",
       "updated: "},
      {"droid", "droid-other-hooks.json", "droid-other-hooks.installed.json", "installed: "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = Placed(dir, c.fixture);
    const auto& host = *FindHost(c.host);
    const Outcome first = Install(host, file, InvocationOf(Command(c.host)), kWrite);
    EXPECT_EQ(first.status, kExitOk) << c.fixture << first.err;
    EXPECT_EQ(first.out, std::string(c.report) + file.string() + "\n  " + Command(c.host) + "\n");
    EXPECT_EQ(FileText(file), FileText(kFixtures / c.expected)) << c.fixture;

    const Outcome again = Install(host, file, InvocationOf(Command(c.host)), kWrite);
    EXPECT_EQ(again.out, "already installed, nothing to change: " + file.string() + "\n");
    EXPECT_EQ(FileText(file), FileText(kFixtures / c.expected)) << c.fixture;
  }
}

TEST(SetupRegistration, RemoveTakesOutOnlyOurEntries) {
  const struct {
    std::string_view host;
    std::string_view fixture;
    std::string_view expected;
  } cases[] = {
      {"claude", "claude-other-hooks.installed.json", "claude-other-hooks.json"},
      {"claude", "claude-ours-old-endpoint.json", "claude-ours-old-endpoint.removed.json"},
      {"cursor", "cursor-other-hooks.installed.json", "cursor-other-hooks.json"},
      {"droid", "droid-other-hooks.installed.json", "droid-other-hooks.json"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = Placed(dir, c.fixture);
    const Outcome outcome = Remove(*FindHost(c.host), file, kWrite);
    EXPECT_EQ(outcome.status, kExitOk) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("removed ", 0), 0U) << outcome.out;
    EXPECT_EQ(FileText(file), FileText(kFixtures / c.expected)) << c.fixture;
    EXPECT_EQ(Remove(*FindHost(c.host), file, kWrite).out,
              "not registered, nothing to change: " + file.string() + "\n");
  }
}

TEST(SetupRegistration, BadFilesAreLeftUntouchedWithOneLine) {
  const struct {
    std::string_view fixture;
    std::string_view problem;
  } cases[] = {
      {"invalid.json", "is not valid JSON"},
      {"comments.json", "holds comments, which claude is not known to accept"},
      {"hooks-not-object.json", "\"hooks\" is not an object"},
      {"event-not-list.json", "\"PreToolUse\" is not a list"},
      {"top-level-list.json", "the top level is not a JSON object"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = Placed(dir, c.fixture);
    const std::string line =
        "qz-ostrel-setup: " + file.string() + ": " + std::string(c.problem) + "; left untouched\n";
    for (const Outcome& outcome :
         {Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kWrite),
          Remove(*FindHost("claude"), file, kWrite)}) {
      EXPECT_EQ(outcome.status, kExitRefused);
      EXPECT_EQ(outcome.err, line);
      EXPECT_EQ(outcome.out, "");
    }
    EXPECT_EQ(FileText(file), FileText(kFixtures / c.fixture));
    EXPECT_EQ(FindRegistration(*FindHost("claude"), file).problem, c.problem);
  }
}

TEST(SetupRegistration, DryRunShowsTheChangeAndWritesNothing) {
  TempDir dir;
  const fs::path absent = Placed(dir, "");
  const Outcome created =
      Install(*FindHost("claude"), absent, InvocationOf(Command("claude")), kDryRun);
  EXPECT_EQ(created.status, kExitOk);
  EXPECT_EQ(created.out.rfind("--- " + absent.string() + " (absent)\n+++ " + absent.string() +
                                  "\n@@ -0,0 +1,15 @@\n+{\n",
                              0),
            0U)
      << created.out;
  EXPECT_FALSE(fs::exists(absent.parent_path()));

  const fs::path file = Placed(dir, "claude-ours-old-endpoint.json");
  for (const Outcome& outcome :
       {Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kDryRun),
        Remove(*FindHost("claude"), file, kDryRun)}) {
    EXPECT_EQ(outcome.status, kExitOk);
    EXPECT_NE(outcome.out.find("\n-            \"command\": \"/usr/bin/qz-ostrel-hook"),
              std::string::npos)
        << outcome.out;
    EXPECT_TRUE(outcome.out.ends_with("dry run: nothing written\n"));
  }
  EXPECT_EQ(FileText(file), FileText(kFixtures / "claude-ours-old-endpoint.json"));
}

TEST(SetupRegistration, LinkedFileIsEditedThroughTheLink) {
  TempDir dir;
  const fs::path target = dir.path() / "dotfiles" / "claude.json";
  fs::create_directories(target.parent_path());
  fs::copy_file(kFixtures / "claude-other-hooks.json", target);
  const fs::path link = dir.path() / "settings.json";
  fs::create_symlink(target, link);
  EXPECT_EQ(Install(*FindHost("claude"), link, InvocationOf(Command("claude")), kWrite).status,
            kExitOk);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileText(target), FileText(kFixtures / "claude-other-hooks.installed.json"));
}

TEST(SetupRegistration, ReadOnlyFileIsRefused) {
  TempDir dir;
  const fs::path file = Placed(dir, "claude-other-hooks.json");
  chmod(file.c_str(), 0444);
  const Outcome outcome =
      Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kWrite);
  EXPECT_EQ(outcome.status, kExitRefused);
  EXPECT_EQ(outcome.err,
            "qz-ostrel-setup: " + file.string() + ": the file is read-only; left untouched\n");
  EXPECT_EQ(FileText(file), FileText(kFixtures / "claude-other-hooks.json"));
}

TEST(SetupRegistration, HookFileIsWrittenAndRemovedOnlyWhenOurs) {
  TempDir dir;
  const auto& cline = *FindHost("cline");
  const fs::path file = dir.path() / "hooks" / "PreToolUse";
  ASSERT_EQ(Install(cline, file, InvocationOf(Command("cline")), kWrite).status, kExitOk);
  EXPECT_EQ(FileText(file), "#!/bin/sh\nexec " + Command("cline") + "\n");
  struct stat info {};
  stat(file.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0111, 0111U);
  const auto found = FindRegistration(cline, file).entries;
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].command, Command("cline"));
  EXPECT_EQ(found[0].inactive, "");
  EXPECT_EQ(Install(cline, file, InvocationOf(Command("cline")), kWrite).out,
            "already installed, nothing to change: " + file.string() + "\n");
  EXPECT_EQ(Remove(cline, file, kWrite).out, "removed: " + file.string() + "\n");
  EXPECT_FALSE(fs::exists(file));

  const std::string theirs = "#!/bin/sh\nexec /usr/local/bin/team-hook\n";
  std::ofstream(file, std::ios::binary) << theirs;
  EXPECT_EQ(Install(cline, file, InvocationOf(Command("cline")), kWrite).status, kExitRefused);
  EXPECT_EQ(Remove(cline, file, kWrite).out,
            "not registered, nothing to change: " + file.string() + "\n");
  EXPECT_EQ(FileText(file), theirs);
}

TEST(SetupRegistration, HookFileKeepsTrackOfItsOwn) {
  TempDir dir;
  const auto& cline = *FindHost("cline");
  const fs::path file = dir.path() / "hooks" / "PreToolUse";

  // A line break in the hook's path would make the file unreadable as ours.
  const std::string broken = "'/opt/a\nb/qz-ostrel-hook' --agent cline --endpoint /s";
  const Outcome refused = Install(cline, file, InvocationOf(broken), kWrite);
  EXPECT_EQ(refused.status, kExitRefused);
  EXPECT_NE(refused.err.find("line break"), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(file));

  // A comment added by hand: still ours; an update changes only the exec line.
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      << "#!/bin/sh\n# URL checks\nexec " + Command("cline") + "\n";
  chmod(file.c_str(), 0644);
  const auto found = FindRegistration(cline, file).entries;
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0].inactive, "the file is not executable");
  EXPECT_EQ(Install(cline, file, InvocationOf(Command("cline")), kWrite).out,
            "updated: " + file.string() + "\n  " + Command("cline") + "\n");
  EXPECT_EQ(FindRegistration(cline, file).entries.at(0).inactive, "");
  const std::string other = "/opt/q/bin/qz-ostrel-hook --agent cline --endpoint /other.sock";
  EXPECT_EQ(Install(cline, file, InvocationOf(other), kWrite).status, kExitOk);
  EXPECT_EQ(FileText(file), "#!/bin/sh\n# URL checks\nexec " + other + "\n");
  EXPECT_EQ(Remove(cline, file, kWrite).out, "removed: " + file.string() + "\n");
  EXPECT_FALSE(fs::exists(file));
}

TEST(SetupRegistration, InstallSaysWhenTheHostStillWillNotRunTheHook) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  std::ofstream(file, std::ios::binary) << "{\n  \"disableAllHooks\": true\n}\n";
  const Outcome outcome =
      Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kWrite);
  EXPECT_EQ(outcome.status, kExitRefused);
  EXPECT_EQ(outcome.out.rfind("installed: ", 0), 0U) << outcome.out;
  EXPECT_EQ(outcome.err, "qz-ostrel-setup: " + file.string() +
                             ": registered but inactive: \"disableAllHooks\" is true\n");
  const Outcome again = Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kWrite);
  EXPECT_EQ(again.status, kExitRefused);
  EXPECT_EQ(again.err, outcome.err);
}

TEST(SetupRegistration, DryRunRefusesWhatTheRealRunWould) {
  TempDir dir;
  const fs::path file = Placed(dir, "claude-other-hooks.json");
  chmod(file.c_str(), 0444);
  const Outcome outcome =
      Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kDryRun);
  EXPECT_EQ(outcome.status, kExitRefused);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "qz-ostrel-setup: " + file.string() + ": the file is read-only; left untouched\n");
}

TEST(SetupRegistration, DeepNestingIsRefusedByEveryCommand) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  std::ofstream(file, std::ios::binary)
      << "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string line =
      "qz-ostrel-setup: " + file.string() + ": nests deeper than 512 levels; left untouched\n";
  EXPECT_EQ(Install(*FindHost("claude"), file, InvocationOf(Command("claude")), kWrite).err, line);
  EXPECT_EQ(Remove(*FindHost("claude"), file, kWrite).err, line);
  EXPECT_EQ(FindRegistration(*FindHost("claude"), file).problem, "nests deeper than 512 levels");
}

TEST(SetupRegistration, AFileSavedMeanwhileIsReadAndEditedAgain) {
  TempDir dir;
  const fs::path file = dir.path() / "settings.json";
  std::ofstream(file, std::ios::binary) << "{\"v\":0}";
  // The planner saves the file itself, as another program might, before the
  // first two writes; the third plan is made from the third save.
  int plans = 0;
  const auto planner = [&](const ostrel::setup::FileText& current) {
    ostrel::setup::EditPlan plan;
    plan.after = current.text + "\n";
    plan.done = "written\n";
    if (++plans < 3) std::ofstream(file, std::ios::binary) << "{\"v\":" << plans << "}";
    return plan;
  };
  const Outcome outcome = EditFile(file, kWrite, planner);
  EXPECT_EQ(outcome.out, "written\n") << outcome.err;
  EXPECT_EQ(plans, 3);
  EXPECT_EQ(FileText(file), "{\"v\":2}\n");

  // A file that changes on every attempt is given up with one line.
  plans = -100;
  const Outcome refused = EditFile(file, kWrite, planner);
  EXPECT_EQ(refused.status, kExitRefused);
  EXPECT_EQ(plans, -100 + ostrel::setup::kWriteAttempts);
  EXPECT_EQ(refused.err, "qz-ostrel-setup: " + file.string() +
                             ": changed each time it was read (5 times) while this edit was being "
                             "made; left untouched\n");
}

}  // namespace
