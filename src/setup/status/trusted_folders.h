// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_STATUS_TRUSTED_FOLDERS_H_
#define OSTREL_SETUP_STATUS_TRUSTED_FOLDERS_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Gemini CLI's trusted-folders file: a JSON object (comments allowed) from
// folder paths to TRUST_FOLDER, TRUST_PARENT (the folder above) or
// DO_NOT_TRUST; the longest path written that holds a folder decides its
// trust. Total on any text.
namespace ostrel::setup {

// The path written in the file whose rule untrusts `folder` (as marked with
// `untrusted`, the file's word for it), when the rule that decides its trust
// is that one. No value when another rule or none decides, or when Gemini
// would refuse the file (not an object, a value that is no trust level).
// Paths are compared once links are resolved, and without letter case on
// macOS, as Gemini compares them.
std::optional<std::string> UntrustingRule(std::string_view text,
                                          const std::filesystem::path& folder,
                                          std::string_view untrusted);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_STATUS_TRUSTED_FOLDERS_H_
