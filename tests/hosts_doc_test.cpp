// Every configuration snippet in docs/hosts.md is valid JSON, and every command
// line in them, and in the wrapper scripts shown there, runs qz-ostrel-hook
// with a command line the hook accepts.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "protocol/hex_decode.h"

namespace {

constexpr std::string_view kHostsDoc = OSTREL_SOURCE_DIR "/docs/hosts.md";
constexpr std::string_view kHookName = "qz-ostrel-hook";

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

// Splits a command line as a POSIX shell would for these simple cases:
// blanks separate words, single and double quotes group them.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

struct HookCommand {
  std::string agent;
  std::string endpoint;
};

// The host id and socket path of a command line that runs the hook with
// exactly one --agent and one of --endpoint / --endpoint-hex; otherwise the
// reason it does not.
struct CheckResult {
  std::optional<HookCommand> command;
  std::string error;
};

CheckResult CheckCommandLine(std::string_view line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return {std::nullopt, "empty command line"};
  const std::string_view program = words.front();
  const std::size_t slash = program.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? program : program.substr(slash + 1);
  if (base != kHookName) return {std::nullopt, "does not run " + std::string(kHookName)};
  if (words.size() % 2 == 0) return {std::nullopt, "an option without a value"};

  HookCommand command;
  int agents = 0;
  int endpoints = 0;
  for (std::size_t i = 1; i + 1 < words.size(); i += 2) {
    const std::string& name = words[i];
    const std::string& value = words[i + 1];
    if (name == "--agent") {
      ++agents;
      command.agent = value;
    } else if (name == "--endpoint") {
      ++endpoints;
      command.endpoint = value;
    } else if (name == "--endpoint-hex") {
      ++endpoints;
      const std::optional<std::string> path = ostrel::protocol::HexDecode(value);
      if (!path) return {std::nullopt, "not valid hex: " + value};
      command.endpoint = *path;
    } else {
      return {std::nullopt, "unknown option: " + name};
    }
  }
  if (agents != 1 || command.agent.empty()) return {std::nullopt, "needs one non-empty --agent"};
  if (endpoints != 1 || command.endpoint.empty()) {
    return {std::nullopt, "needs one non-empty --endpoint or --endpoint-hex"};
  }
  return {command, ""};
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
    if (result.command) {
      agents.insert(result.command->agent);
      EXPECT_EQ(result.command->endpoint.front(), '/') << "socket path not absolute: " << line;
    }
  }
  // Each host the hook knows, and at least one generic host, has a snippet.
  for (const ostrel::Host& host : ostrel::KnownHosts()) {
    EXPECT_EQ(agents.count(std::string(host.id)), 1u) << "no configuration for " << host.id;
    agents.erase(std::string(host.id));
  }
  EXPECT_FALSE(agents.empty()) << "no configuration for a generic host";
}

// The checker turns away what the hook would not accept.
TEST(HostsDoc, CheckerRejectsBadCommandLines) {
  struct Case {
    std::string_view line;
    std::string_view error;
  };
  const Case cases[] = {
      {"other-hook --agent claude --endpoint /s", "does not run qz-ostrel-hook"},
      {"qz-ostrel-hook --agent claude", "needs one non-empty --endpoint or --endpoint-hex"},
      {"qz-ostrel-hook --endpoint /s", "needs one non-empty --agent"},
      {"qz-ostrel-hook --endpoint /s --endpoint-hex 2f73", "needs one non-empty --agent"},
      {"qz-ostrel-hook --agent=claude --endpoint /s", "an option without a value"},
      {"qz-ostrel-hook --agent claude --verbose 1 --endpoint /s", "unknown option: --verbose"},
      {"qz-ostrel-hook --agent claude --endpoint-hex 2f7", "not valid hex: 2f7"},
      {"qz-ostrel-hook --agent claude --endpoint-hex 2g73", "not valid hex: 2g73"},
      {"qz-ostrel-hook --agent '' --endpoint /s", "needs one non-empty --agent"},
      {"qz-ostrel-hook --agent claude --endpoint /a --endpoint /b",
       "needs one non-empty --endpoint or --endpoint-hex"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckCommandLine(c.line).error, c.error) << c.line;

  const CheckResult good =
      CheckCommandLine("/usr/bin/qz-ostrel-hook --endpoint-hex 2F746D70 --agent 'my host'");
  ASSERT_TRUE(good.command) << good.error;
  EXPECT_EQ(good.command->agent, "my host");
  EXPECT_EQ(good.command->endpoint, "/tmp");
}

}  // namespace
