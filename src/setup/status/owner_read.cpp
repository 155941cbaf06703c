// SPDX-License-Identifier: Apache-2.0
#include "setup/status/owner_read.h"

#include <sys/stat.h>

#include "setup/files/identity.h"
#include "setup/files/settings_file.h"
#include "setup/status/child_answer.h"

namespace ostrel::setup {
namespace {

// What the child sends back: kText and the text, or nothing.
constexpr char kText = '+';

std::optional<std::string> Read(const std::filesystem::path& file) {
  FileText read = ReadFileText(file);
  if (!read.exists || !read.problem.empty()) return std::nullopt;
  return std::move(read.text);
}

}  // namespace

std::optional<std::string> ReadAsOwner(const std::filesystem::path& file) {
  // Most of the files looked for are not there: no child for those.
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  if (!RunsAsRoot()) return Read(file);
  const ChildAnswer answer = AskChild([&file]() -> std::string {
    if (!ActAsOwnerOf(file.parent_path()).empty()) return {};
    const std::optional<std::string> text = Read(file);
    if (!text) return {};
    std::string out(1, kText);
    out += *text;
    return out;
  });
  if (!answer.problem.empty() || answer.text.empty()) return std::nullopt;
  return answer.text.substr(1);
}

}  // namespace ostrel::setup
