// SPDX-License-Identifier: Apache-2.0
// docs/deploy.md's section on what the hook refuses names every program,
// bypass flag and bypass variable of the switch table, so that a switch added
// to the table is listed for the users too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "host/switches.h"

namespace ostrel {
namespace {

constexpr std::string_view kDeployDoc = OSTREL_SOURCE_DIR "/docs/deploy.md";
constexpr std::string_view kHeading = "\n## What the hook refuses\n";

// The section's text, from its heading to the next of its level.
std::string RefusalsSection() {
  std::ifstream in{std::string(kDeployDoc), std::ios::binary};
  std::ostringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const std::size_t start = doc.find(kHeading);
  if (start == std::string::npos) return {};
  const std::size_t end = doc.find("\n## ", start + kHeading.size());
  return doc.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A name as the section writes it, in backquotes.
std::string Quoted(std::string_view name) {
  std::string quoted = "`";
  quoted.append(name);
  quoted += '`';
  return quoted;
}

TEST(TamperDoc, ListsEveryProgramFlagAndVariableOfTheSwitchTable) {
  const std::string section = RefusalsSection();
  ASSERT_FALSE(section.empty()) << kDeployDoc << " has no section" << kHeading;
  for (const HostSwitches& host : AllHostSwitches()) {
    SCOPED_TRACE(host.host);
    for (const std::string_view program : host.programs) {
      EXPECT_NE(section.find(Quoted(program)), std::string::npos) << program;
    }
    for (const BypassFlag& flag : host.flags) {
      EXPECT_NE(section.find(Quoted(flag.flag)), std::string::npos) << flag.flag;
      if (!flag.mentions.empty()) {
        EXPECT_NE(section.find(Quoted(flag.mentions)), std::string::npos) << flag.mentions;
      }
    }
    for (const BypassVariable& variable : host.variables) {
      EXPECT_NE(section.find(Quoted(variable.name)), std::string::npos) << variable.name;
      if (!variable.off.empty()) {
        EXPECT_NE(section.find(Quoted(variable.off)), std::string::npos) << variable.off;
      }
    }
    for (const SwitchFile& file : host.files) {
      EXPECT_NE(section.find(Quoted(file.path)), std::string::npos) << file.path;
    }
  }
}

}  // namespace
}  // namespace ostrel
