// SPDX-License-Identifier: Apache-2.0
// The readers of the files status finds switches in, on any text: a `.env`
// file and Gemini CLI's trusted-folders file. The `.env` reader gives a
// later assignment on a line of its own the last word, whatever came before
// (no quote left open can reach past a line without quotes); the
// trusted-folders reader is total.
#include <string>

#include "fuzz_helpers.h"
#include "setup/status/env_file.h"
#include "setup/status/trusted_folders.h"

namespace {

using ostrel::fuzz::AsText;
using ostrel::fuzz::Check;

constexpr std::string_view kName = "NAME";
constexpr std::string_view kLastWord = "\n\nNAME=last\n";
constexpr std::string_view kUntrusted = "DO_NOT_TRUST";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = AsText(data, size);
  (void)ostrel::setup::EnvFileValue(text, kName);
  std::string appended(text);
  appended += kLastWord;
  Check(ostrel::setup::EnvFileValue(appended, kName) == "last", "a later line has the last word",
        text);
  (void)ostrel::setup::UntrustingRule(text, "/a/b", kUntrusted);
  return 0;
}
