// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_FILES_TEMP_FILES_H_
#define OSTREL_SETUP_FILES_TEMP_FILES_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::setup {

// A temporary file of ours older than this was left by a run that was killed:
// no run takes nearly as long to write a file.
inline constexpr std::chrono::minutes kStaleTempAge{10};

// The mkstemp pattern for the temporary file beside `target`:
// .<name>.qz-ostrel-XXXXXX in the same folder.
std::string TempPattern(const std::filesystem::path& target);

// Whether a file name is one that TempPattern(target) gives.
bool IsTempNameFor(std::string_view name, const std::filesystem::path& target);

// Removes the temporary files beside `target` that earlier runs left: only
// names of that pattern, regular files owned by this user, unchanged for
// kStaleTempAge.
void RemoveStaleTempFiles(const std::filesystem::path& target);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_FILES_TEMP_FILES_H_
