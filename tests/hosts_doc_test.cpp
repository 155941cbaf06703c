// SPDX-License-Identifier: Apache-2.0
// Every configuration snippet in docs/hosts.md is valid JSON, and every command
// line in them, and in the wrapper scripts shown there, runs qz-ostrel-hook
// with arguments that the hook's own parser accepts. Its table of host versions
// names the versions pinned in tests/hosts/.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/arguments.h"
#include "cmdline/options.h"
#include "cmdline/shell_words.h"
#include "host/host.h"
#include "setup/registration/hook_command.h"

namespace {

using ostrel::cmdline::kHookProgram;

constexpr std::string_view kHostsDoc = OSTREL_SOURCE_DIR "/docs/hosts.md";
constexpr std::string_view kHostsDir = OSTREL_SOURCE_DIR "/tests/hosts";
// The table of versions the real-host tests prove: its heading, and the
// columns of a row that hold the npm package (in backquotes) and its version.
constexpr std::string_view kVersionsHeading = "## Host versions proven by the real-host tests";
constexpr std::size_t kPackageColumn = 1;
constexpr std::size_t kVersionColumn = 2;

// Members of a hook entry that hold the command line the host runs.
constexpr std::string_view kCommandKeys[] = {"command", "bash", "powershell"};

// A wrapper script for hosts that run an executable file: its first line, and
// the start of the line that hands over to the hook.
constexpr std::string_view kShebang = "#!/bin/sh";
constexpr std::string_view kExec = "exec ";

std::string ReadFile(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view Trimmed(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : line.substr(start);
}

// The bodies of the fenced blocks in `language`, in document order.
std::vector<std::string> FencedBlocks(const std::string& markdown, std::string_view language) {
  const std::string opening = "```" + std::string(language);
  std::vector<std::string> blocks;
  std::istringstream lines(markdown);
  std::string line;
  std::optional<std::string> block;
  while (std::getline(lines, line)) {
    const std::string_view text = Trimmed(line);
    if (!block && text == opening) {
      block.emplace();
    } else if (block && text == "```") {
      blocks.push_back(*block);
      block.reset();
    } else if (block) {
      *block += line + "\n";
    }
  }
  return blocks;
}

std::vector<std::string> JsonBlocks(const std::string& markdown) {
  return FencedBlocks(markdown, "json");
}

// The wrapper scripts among the shell blocks, as lists of lines.
std::vector<std::vector<std::string>> WrapperScripts(const std::string& markdown) {
  std::vector<std::vector<std::string>> scripts;
  for (const std::string& block : FencedBlocks(markdown, "sh")) {
    std::vector<std::string> script;
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line)) script.push_back(line);
    if (!script.empty() && script.front() == kShebang) scripts.push_back(script);
  }
  return scripts;
}

void CollectCommandLines(const nlohmann::json& value, std::vector<std::string>& out) {
  if (value.is_array()) {
    for (const nlohmann::json& item : value) CollectCommandLines(item, out);
    return;
  }
  if (!value.is_object()) return;
  for (const auto& [key, member] : value.items()) {
    bool is_command = false;
    for (const std::string_view name : kCommandKeys) is_command = is_command || key == name;
    if (is_command && member.is_string()) {
      out.push_back(member.get<std::string>());
    } else {
      CollectCommandLines(member, out);
    }
  }
}

// The arguments the hook reads from a command line that runs it with what it
// needs, read by the hook's own parser; otherwise the reason it does not. The
// ending of the hosts that refuse a call when the hook fails is the shell's,
// after the hook, and is left out.
struct CheckResult {
  std::optional<ostrel::cmdline::Arguments> arguments;
  std::string error;
};

CheckResult CheckCommandLine(std::string_view line) {
  if (line.ends_with(ostrel::setup::kExitZeroWithoutHook)) {
    line.remove_suffix(ostrel::setup::kExitZeroWithoutHook.size());
  }
  const std::optional<std::vector<std::string>> split = ostrel::cmdline::SplitShellWords(line);
  if (!split) return {std::nullopt, "a quote left open"};
  const std::vector<std::string>& words = *split;
  if (words.empty()) return {std::nullopt, "empty command line"};
  const std::string_view program = words.front();
  const std::size_t slash = program.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? program : program.substr(slash + 1);
  if (base != kHookProgram) return {std::nullopt, "does not run " + std::string(kHookProgram)};
  const std::vector<std::string_view> after_name(words.begin() + 1, words.end());
  const ostrel::cmdline::Arguments arguments = ostrel::cmdline::ParseArguments(after_name);
  if (!ostrel::cmdline::IsComplete(arguments))
    return {std::nullopt, "the hook prints its usage line"};
  return {arguments, ""};
}

std::vector<std::string> DocumentedCommandLines() {
  const std::string doc = ReadFile(kHostsDoc);
  std::vector<std::string> lines;
  for (const std::string& block : JsonBlocks(doc)) {
    const nlohmann::json value = nlohmann::json::parse(block, nullptr, false);
    CollectCommandLines(value, lines);
  }
  for (const std::vector<std::string>& script : WrapperScripts(doc)) {
    if (script.back().starts_with(kExec)) lines.push_back(script.back().substr(kExec.size()));
  }
  return lines;
}

// The cells of a Markdown table row, trimmed; empty for a line that is not a row.
std::vector<std::string> TableCells(std::string_view line) {
  std::vector<std::string> cells;
  if (!line.starts_with('|')) return cells;
  line.remove_prefix(1);
  for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|')) {
    std::string_view cell = Trimmed(line.substr(0, bar));
    while (cell.ends_with(' ')) cell.remove_suffix(1);
    cells.emplace_back(cell);
    line.remove_prefix(bar + 1);
  }
  return cells;
}

// npm package -> version, from the versions table of docs/hosts.md.
std::map<std::string, std::string> DocumentedVersions() {
  std::map<std::string, std::string> versions;
  std::istringstream lines(ReadFile(kHostsDoc));
  std::string line;
  bool in_section = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("## ")) in_section = line == kVersionsHeading;
    const std::vector<std::string> cells = TableCells(line);
    if (!in_section || cells.size() <= kVersionColumn) continue;
    const std::string& package = cells[kPackageColumn];
    if (package.size() > 2 && package.front() == '`' && package.back() == '`') {
      versions[package.substr(1, package.size() - 2)] = cells[kVersionColumn];
    }
  }
  return versions;
}

TEST(HostsDoc, VersionsTableNamesThePinnedVersions) {
  const std::map<std::string, std::string> documented = DocumentedVersions();
  ASSERT_FALSE(documented.empty()) << "no versions table under " << kVersionsHeading;
  std::size_t hosts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(kHostsDir))) {
    const std::filesystem::path manifest = entry.path() / "package.json";
    if (!std::filesystem::exists(manifest)) continue;
    const nlohmann::json package_json =
        nlohmann::json::parse(ReadFile(manifest.string()), nullptr, false);
    ASSERT_TRUE(package_json.is_object()) << manifest;
    const nlohmann::json pins = package_json.value("dependencies", nlohmann::json::object());
    ASSERT_TRUE(pins.is_object() && !pins.empty()) << manifest;
    for (const auto& [package, version] : pins.items()) {
      const auto row = documented.find(package);
      ASSERT_NE(row, documented.end()) << package << " is pinned but not in the versions table";
      EXPECT_EQ(row->second, version.get<std::string>()) << package;
    }
    ++hosts;
  }
  EXPECT_GT(hosts, 0u) << "no host folder with a package.json in " << kHostsDir;
}

TEST(HostsDoc, EveryJsonBlockParses) {
  const std::vector<std::string> blocks = JsonBlocks(ReadFile(kHostsDoc));
  ASSERT_FALSE(blocks.empty()) << "no ```json block in " << kHostsDoc;
  for (const std::string& block : blocks) {
    EXPECT_FALSE(nlohmann::json::parse(block, nullptr, false).is_discarded()) << block;
  }
}

// A wrapper hands the host's standard input to the hook and ends with the
// hook's exit status: its last line replaces the shell with the hook.
TEST(HostsDoc, WrapperScriptsEndByExecutingTheHook) {
  for (const std::vector<std::string>& script : WrapperScripts(ReadFile(kHostsDoc))) {
    EXPECT_TRUE(script.back().starts_with(kExec)) << script.back();
  }
}

TEST(HostsDoc, EveryCommandLineIsAcceptedByTheHook) {
  std::set<std::string> agents;
  for (const std::string& line : DocumentedCommandLines()) {
    const CheckResult result = CheckCommandLine(line);
    EXPECT_EQ(result.error, "") << line;
    if (result.arguments) {
      agents.insert(result.arguments->agent);
      EXPECT_EQ(result.arguments->endpoint->front(), '/') << "socket path not absolute: " << line;
    }
  }
  // Each host of the host table, and at least one generic host, has a snippet;
  // a plugin host's is the plugin's filled-in lines, not a command line.
  for (const ostrel::Host& host : ostrel::Hosts()) {
    if (host.setup.layout == ostrel::Layout::kPlugin) continue;
    EXPECT_EQ(agents.count(std::string(host.id)), 1u) << "no configuration for " << host.id;
    agents.erase(std::string(host.id));
  }
  EXPECT_FALSE(agents.empty()) << "no configuration for a generic host";
}

// The check splits the line as a shell would and turns away what the hook
// would not run with.
TEST(HostsDoc, CheckerRejectsBadCommandLines) {
  struct Case {
    std::string_view line;
    std::string_view error;
  };
  const Case cases[] = {
      {"", "empty command line"},
      {"qz-ostrel-hook --agent 'claude --endpoint /s", "a quote left open"},
      {"other-hook --agent claude --endpoint /s", "does not run qz-ostrel-hook"},
      {"/opt/qz-ostrel-hook-old --agent claude --endpoint /s", "does not run qz-ostrel-hook"},
      {"qz-ostrel-hook --agent claude", "the hook prints its usage line"},
      {"qz-ostrel-hook --agent=claude --endpoint=/s", "the hook prints its usage line"},
      {"qz-ostrel-hook --agent claude --endpoint-hex 2f7", "the hook prints its usage line"},
      {"qz-ostrel-hook --agent '' --endpoint /s", "the hook prints its usage line"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckCommandLine(c.line).error, c.error) << c.line;

  const CheckResult good =
      CheckCommandLine("/usr/bin/qz-ostrel-hook --endpoint-hex 2F746D70 --agent 'my host'");
  ASSERT_TRUE(good.arguments) << good.error;
  EXPECT_EQ(good.arguments->agent, "my host");
  EXPECT_EQ(good.arguments->endpoint, "/tmp");
}

}  // namespace
