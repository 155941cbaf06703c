// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_TESTS_FILE_TEXT_H_
#define OSTREL_TESTS_FILE_TEXT_H_

// The bytes of a file, for tests that compare what a program wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ostrel::testing {

// The whole file; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace ostrel::testing

#endif  // OSTREL_TESTS_FILE_TEXT_H_
