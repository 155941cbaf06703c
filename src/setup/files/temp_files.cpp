// SPDX-License-Identifier: Apache-2.0
#include "setup/files/temp_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <system_error>

namespace ostrel::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTempInfix = ".qz-ostrel-";
constexpr std::string_view kUniqueTemplate = "XXXXXX";  // mkstemp's letters and digits

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string.
std::string TempPrefix(const fs::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += kTempInfix;
  return prefix;
}

}  // namespace

std::string TempPattern(const fs::path& target) {
  return (target.parent_path() / (TempPrefix(target) + std::string(kUniqueTemplate))).string();
}

bool IsTempNameFor(std::string_view name, const fs::path& target) {
  const std::string prefix = TempPrefix(target);
  if (!name.starts_with(prefix)) return false;
  const std::string_view unique = name.substr(prefix.size());
  return unique.size() == kUniqueTemplate.size() &&
         std::all_of(unique.begin(), unique.end(), IsLetterOrDigit);
}

void RemoveStaleTempFiles(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::time_t now = std::time(nullptr);
  const auto stale_seconds = std::chrono::seconds(kStaleTempAge).count();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (!IsTempNameFor(path.filename().string(), target)) continue;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid != geteuid() || now - info.st_mtime < stale_seconds) continue;
    unlink(path.c_str());
  }
}

}  // namespace ostrel::setup
