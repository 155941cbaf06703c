// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_SETUP_HOME_H_
#define OSTREL_TESTS_SETUP_HOME_H_

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "temp_dir.h"

namespace ostrel::testing {

// A home folder of its own, with the set-up program and the hook linked into
// <home>/bin as a package would install them side by side.
struct Home {
  Home() {
    std::filesystem::create_directories(bin());
    std::filesystem::create_symlink(OSTREL_SETUP_PATH, setup());
    std::filesystem::create_symlink(OSTREL_HOOK_PATH, bin() / "qz-ostrel-hook");
  }
  std::filesystem::path bin() const { return dir.path() / "bin"; }
  std::filesystem::path setup() const { return bin() / "qz-ostrel-setup"; }
  // Runs the set-up program; `environment` comes before this home's HOME.
  ProcessResult Run(const std::vector<std::string>& args,
                    std::vector<std::string> environment = {}) const {
    ProcessOptions options;
    environment.push_back("HOME=" + dir.path().string());
    options.environment = std::move(environment);
    return RunProcess(setup().string(), args, "", options);
  }
  TempDir dir;
};

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_SETUP_HOME_H_
