// SPDX-License-Identifier: Apache-2.0
// A program run in a process group of its own: the run ends with the program
// or at the limit, what the group leaves behind is killed, and the output
// kept is capped.

#include "process/run_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "temp_dir.h"

namespace {

using ostrel::process::ProcessOptions;
using ostrel::process::RunProcess;
using ostrel::testing::TempDir;

constexpr std::size_t kCap = 1000;

// Whether a process is there and not a zombie waiting for its new parent (a
// container's first process may never collect it).
bool Running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || line.substr(end + 2, 1) != "Z";
}

TEST(RunProcess, OwnGroupEndsWithTheProgramOrAtTheLimit) {
  TempDir dir;
  const std::string pid_file = (dir.path() / "left.pid").string();
  const struct {
    std::string script;
    bool timed_out;
    bool left_running;
    bool out_cut;
    std::string out;  // the start of what is kept
  } cases[] = {
      // Output closed, the program runs on: ended at the limit.
      {"exec >&- 2>&-; sleep 60", true, false, false, ""},
      // The program exits while a child holds its output: the child is killed.
      {"echo done; sleep 60 & echo $! > " + pid_file + "; exit 0", false, true, false, "done\n"},
      // A flood: the run ends at the limit with the first bytes kept.
      {"exec yes", true, false, true, "y\ny\n"},
      {"echo plain", false, false, false, "plain\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ProcessOptions options;
    options.own_group = true;
    options.output_cap = kCap;
    options.limit = std::chrono::milliseconds(500);
    const auto result = RunProcess("/bin/sh", {"-c", c.script}, "", options);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.timed_out, c.timed_out);
    EXPECT_EQ(result.left_running, c.left_running);
    EXPECT_EQ(result.out_cut, c.out_cut);
    EXPECT_LE(result.out.size(), kCap);
    EXPECT_EQ(result.out.rfind(c.out, 0), 0U) << result.out.substr(0, 40);
    if (c.left_running) {
      pid_t left = 0;
      std::ifstream(pid_file) >> left;
      ASSERT_GT(left, 0);
      // A killed process takes a moment to go.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (Running(left) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_FALSE(Running(left)) << "the child is still running";
    }
  }
}

}  // namespace
