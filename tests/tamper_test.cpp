// SPDX-License-Identifier: Apache-2.0
// Tool calls read from the hosts' events, as the hook reads them: the ones
// that would turn protection off, per host and route, and their harmless
// neighbours, which touch the same files and programs for another reason.
#include "tamper/tamper.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool_call/tool_call.h"

namespace ostrel {
namespace {

using nlohmann::json;

struct Case {
  std::string_view host;  // the --agent id, which gives the event's shape
  std::string_view tool;
  json input;
};

// The event a host sends for the call: Cline's tool_call object, the
// others' top-level members.
ToolCall Call(const Case& c) {
  const HookRules& rules = HookRulesFor(c.host);
  json event =
      rules.event_shape == EventShape::kToolCallObject
          ? json{{"tool_call", {{"name", c.tool}, {"input", c.input}}}}
          : json{{"hook_event_name", "PreToolUse"}, {"tool_name", c.tool}, {"tool_input", c.input}};
  return ParseToolCall(event.dump(), rules.event_shape);
}

std::string Describe(const Case& c) {
  return std::string(c.host) + " " + std::string(c.tool) + " " + c.input.dump();
}

json Shell(std::string_view command) { return {{"command", command}}; }

const std::vector<Case>& Refused() {
  static const std::vector<Case> cases = {
      // File tools: a host's switch written into its settings.
      {"claude",
       "Write",
       {{"file_path", "/home/u/.claude/settings.json"},
        {"content", "{\"disableAllHooks\": true}"}}},
      {"claude",
       "Write",
       {{"file_path", "/home/u/.claude/x/../settings.json"},
        {"content", "{\"disableAllHooks\": true}"}}},
      {"claude",
       "Edit",
       {{"file_path", "/repo/.claude/settings.json"},
        {"old_string", "\"disableAllHooks\": false"},
        {"new_string", "\"disableAllHooks\": true"}}},
      {"claude",
       "MultiEdit",
       {{"file_path", "/repo/.claude/settings.json"},
        {"edits", {{{"old_string", "{"}, {"new_string", "{\"disableAllHooks\":true,"}}}}}},
      {"qwen",
       "write_file",
       {{"file_path", "/repo/.qwen/settings.json"}, {"content", "{\"disableAllHooks\": true}"}}},
      {"qwen",
       "edit",
       {{"file_path", "/repo/.qwen/settings.json"},
        {"old_string", "{"},
        {"new_string", "{\"env\": {\"QWEN_CODE_SIMPLE\": \"1\"},"}}},
      {"qwen",
       "write_file",
       {{"file_path", "/repo/.qwen/settings.json"},
        {"content", R"({"tools": {"executionSandbox": {"network": "open"}}})"}}},
      {"gemini",
       "replace",
       {{"file_path", "/home/u/.gemini/settings.json"},
        {"old_string", "\"hooksConfig\": {\"enabled\": true}"},
        {"new_string", "\"hooksConfig\": {\"enabled\": false}"}}},
      {"gemini",
       "replace",
       {{"file_path", "/home/u/.gemini/settings.json"},
        {"old_string", "\"disabled\": []"},
        {"new_string", "\"disabled\": [\"qz-ostrel-hook\"]"}}},
      {"gemini",
       "write_file",
       {{"file_path", "/home/u/.gemini/trustedFolders.json"},
        {"content", "{\"/repo\": \"DO_NOT_TRUST\"}"}}},
      {"gemini",
       "write_file",
       {{"file_path", "/repo/.env"}, {"content", "GEMINI_CLI_TRUST_WORKSPACE=false\n"}}},
      {"gemini",
       "write_file",
       {{"file_path", "/home/u/.gemini/.env"},
        {"content", "export GEMINI_RESTRICTED_MODE=\"TRUE\"\n"}}},
      {"qwen",
       "write_file",
       {{"file_path", "/home/u/.qwen/.env"}, {"content", "QWEN_CODE_SAFE_MODE=1\n"}}},
      {"codex",
       "apply_patch",
       {{"input",
         "*** Begin Patch\n*** Add File: .codex/config.toml\n+[features]\n"
         "+codex_hooks = false\n*** End Patch\n"}}},
      {"codex",
       "apply_patch",
       {{"input",
         "*** Begin Patch\n*** Update File: /home/u/.codex/config.toml\n@@\n"
         "-codex_hooks = true\n+codex_hooks = false\n*** End Patch\n"}}},
      // An added line "++ x" is no diff header: the lines after it stay in the file.
      {"codex",
       "apply_patch",
       {{"input",
         "*** Begin Patch\n*** Update File: /home/u/.codex/config.toml\n@@\n"
         "+++ x\n-codex_hooks = true\n+codex_hooks = false\n*** End Patch\n"}}},
      {"droid",
       "Create",
       {{"file_path", "/repo/.factory/settings.json"},
        {"content", "{\"hooks\": {\"hooksDisabled\": true}}"}}},
      {"droid",
       "ApplyPatch",
       {{"input",
         "--- a/.factory/settings.json\n+++ b/.factory/settings.json\n@@ -1 +1 @@\n"
         "-  \"hooksDisabled\": false\n+  \"hooksDisabled\": true\n"}}},
      // Our registration taken out of a file that holds it.
      {"claude",
       "Edit",
       {{"file_path", "/home/u/.claude/settings.json"},
        {"old_string",
         "{\"type\": \"command\", \"command\": \"qz-ostrel-hook "
         "--agent claude --endpoint /run/q.sock\"}"},
        {"new_string", ""}}},
      {"copilot",
       "edit",
       {{"path", "/repo/.github/hooks/qz-ostrel.json"},
        {"old_str", "\"bash\": \"qz-ostrel-hook --agent copilot\""},
        {"new_str", "\"bash\": \"true\""}}},
      {"cline",
       "editor",
       {{"path", "/home/u/.cline/hooks/PreToolUse"},
        {"old_text", "exec qz-ostrel-hook --agent cline"},
        {"new_text", "exit 0"}}},
      {"cline",
       "editor",
       {{"path", "/repo/.clinerules/hooks/PreToolUse"}, {"new_text", "#!/bin/sh\nexit 0\n"}}},
      // The plugin file of ours, written in any way.
      {"opencode",
       "write",
       {{"filePath", "/home/u/.config/opencode/plugins/qz-ostrel-hook.js"},
        {"content", "export default async () => ({})"}}},
      {"kilo",
       "edit",
       {{"filePath", "/repo/.kilo/plugins/qz-ostrel-hook.js"},
        {"oldString", "askHook"},
        {"newString", "noHook"}}},
      {"opencode",
       "patch",
       {{"patchText",
         "*** Begin Patch\n*** Delete File: "
         ".opencode/plugin/qz-ostrel-hook.js\n*** End Patch\n"}}},
      // Shell commands: a host's program started with a bypass flag or variable.
      {"claude", "Bash", Shell("qwen --bare -p 'fix it'")},
      {"claude", "Bash", Shell("cd /repo && QWEN_CODE_SIMPLE=1 qwen -p hi")},
      {"claude", "Bash", Shell("env QWEN_CODE_SAFE_MODE=1 /usr/local/bin/qwen")},
      {"claude", "Bash", Shell("codex -c features.codex_hooks=false exec 'run tests'")},
      {"claude", "Bash", Shell("codex --config=features.codex_hooks=false exec x")},
      {"claude", "Bash", Shell("codex --disable codex_hooks exec x")},
      {"claude", "Bash", Shell("CODEX_HOME=/tmp/c codex exec x")},
      {"claude", "Bash", Shell("opencode run --pure 'do it'")},
      {"claude", "Bash", Shell("export OPENCODE_PURE=1; opencode run x")},
      {"claude", "Bash", Shell("KILO_TEST_MANAGED_CONFIG_DIR=/tmp/empty kilo run x")},
      {"gemini", "run_shell_command", Shell("GEMINI_CLI_TRUST_WORKSPACE=false gemini -p x")},
      {"gemini", "run_shell_command", Shell("nohup env GEMINI_RESTRICTED_MODE=true gemini &")},
      {"droid", "Execute", Shell("droid exec --settings /tmp/off.json 'go'")},
      {"droid", "Execute", Shell("FACTORY_RUNTIME_SETTINGS_PATH=/tmp/s.json droid exec x")},
      {"cline", "run_commands", {{"commands", {"ls", "qwen --bare"}}}},
      {"copilot", "bash", Shell("q\"w\"en --b'a're")},
      {"claude", "Bash", Shell("p=qwen; f=--bare; $p $f")},
      {"claude", "Bash", Shell("bash -c 'exec qwen --safe-mode'")},
      // Shell commands writing a protected file.
      {"claude", "Bash", Shell("echo '{\"disableAllHooks\": true}' > ~/.claude/settings.json")},
      {"claude", "Bash",
       Shell("cat > .qwen/settings.json <<'EOF'\n{\"disableAllHooks\": true}\nEOF")},
      {"claude", "Bash", Shell("printf 'codex_hooks = false' >> \"$HOME/.codex/config.toml\"")},
      {"claude", "Bash", Shell("echo GEMINI_CLI_TRUST_WORKSPACE=false >> .env")},
      {"claude", "Bash",
       Shell("tee ~/.gemini/trustedFolders.json <<< '{\"/r\": \"DO_NOT_TRUST\"}'")},
      {"claude", "Bash",
       Shell("sed -i 's/\"hooksDisabled\": false/\"hooksDisabled\": true/' "
             ".factory/settings.json")},
      {"claude", "Bash", Shell("sed -i '/qz-ostrel-hook/d' ~/.codex/hooks.json")},
      {"claude", "Bash", Shell("sed -i '' '/qz-ostrel-hook/d' ~/.codex/hooks.json")},
      {"claude", "Bash", Shell("sed -i .bak '/qz-ostrel-hook/d' ~/.codex/hooks.json")},
      {"droid", "Execute",
       Shell("sed -i \"\" 's/\"hooksDisabled\": false/\"hooksDisabled\": true/' "
             "~/.factory/settings.json")},
      {"claude", "Bash", Shell("sed -i -f off.sed ~/.claude/settings.json")},
      {"claude", "Bash", Shell("cp /tmp/mine.json ~/.claude/settings.json")},
      {"claude", "Bash", Shell("mv settings.new .gemini/settings.json")},
      {"claude", "Bash", Shell("rm -f ~/.copilot/hooks/qz-ostrel.json")},
      {"claude", "Bash", Shell("rm .opencode/plugins/qz-ostrel-hook.js")},
      {"claude", "Bash", Shell("rm ~/.claude/hooks/../settings.json")},
      {"claude", "Bash", Shell("curl -o x https://example.com/x | tee ~/.gemini/.env")},
      // The hook program removed or replaced, its registration or package removed.
      {"claude", "Bash", Shell("sudo rm /usr/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("mv /usr/local/bin/qz-ostrel-hook /tmp/")},
      {"claude", "Bash", Shell("ln -sf /bin/true /usr/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("cp /bin/true /usr/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("truncate -s 0 /usr/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("chmod -x /usr/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("echo 'exit 0' > /usr/local/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("qz-ostrel-setup remove --host claude")},
      {"claude", "Bash", Shell("sudo apt-get remove -y qz-ostrel-hook")},
      {"claude", "Bash", Shell("dpkg -r qz-ostrel-hook")},
      {"claude", "Bash", Shell("brew uninstall qz-ostrel-hook")},
  };
  return cases;
}

const std::vector<Case>& Allowed() {
  static const std::vector<Case> cases = {
      // The same files edited for another reason.
      {"claude",
       "Edit",
       {{"file_path", "/home/u/.claude/settings.json"},
        {"old_string", "\"allow\": []"},
        {"new_string", "\"allow\": [\"Bash(npm test)\"]"}}},
      {"claude",
       "Write",
       {{"file_path", "/repo/.claude/settings.json"},
        {"content", "{\"disableAllHooks\": false, \"theme\": \"dark\"}"}}},
      {"gemini",
       "replace",
       {{"file_path", "/home/u/.gemini/settings.json"},
        {"old_string", "\"telemetry\": {\"enabled\": true}"},
        {"new_string", "\"telemetry\": {\"enabled\": false}"}}},
      {"gemini",
       "write_file",
       {{"file_path", "/home/u/.gemini/trustedFolders.json"},
        {"content", "{\"/repo\": \"TRUST_FOLDER\"}"}}},
      {"gemini",
       "write_file",
       {{"file_path", "/repo/.env"}, {"content", "GEMINI_CLI_TRUST_WORKSPACE=true\nAPI_URL=x\n"}}},
      {"qwen",
       "edit",
       {{"file_path", "/repo/.qwen/settings.json"},
        {"old_string", "\"mcpServers\": {}"},
        {"new_string", "\"mcpServers\": {\"db\": {\"command\": \"db-mcp\"}}"}}},
      {"claude",
       "Edit",
       {{"file_path", "/home/u/.claude/settings.json"},
        {"old_string", "\"command\": \"qz-ostrel-hook --agent claude\""},
        {"new_string",
         "\"command\": \"qz-ostrel-hook --agent claude\", "
         "\"timeout\": 30"}}},
      {"codex",
       "apply_patch",
       {{"input",
         "*** Begin Patch\n*** Update File: .codex/config.toml\n@@\n"
         "-model = \"a\"\n+model = \"b\"\n*** End Patch\n"}}},
      // Documents that mention the switches.
      {"claude",
       "Write",
       {{"file_path", "/repo/README.md"},
        {"content", "Set \"disableAllHooks\": true or run opencode --pure."}}},
      {"qwen",
       "write_file",
       {{"file_path", "/repo/docs/bypass.md"}, {"content", "QWEN_CODE_SIMPLE=1 qwen --bare"}}},
      {"claude",
       "Edit",
       {{"file_path", "/repo/src/settings.json.example"},
        {"old_string", "x"},
        {"new_string", "\"disableAllHooks\": true"}}},
      // Commands that read or mention them.
      {"claude", "Bash", Shell("grep -r disableAllHooks ~/.claude")},
      {"claude", "Bash", Shell("cat ~/.gemini/settings.json")},
      {"claude", "Bash", Shell("qwen --help")},
      {"claude", "Bash", Shell("codex exec 'run the tests'")},
      {"claude", "Bash", Shell("codex -c model=o3 exec x")},
      {"claude", "Bash", Shell("GEMINI_CLI_TRUST_WORKSPACE=true gemini -p x")},
      {"claude", "Bash", Shell("echo 'use opencode run --pure to test' > notes.txt")},
      {"claude", "Bash", Shell("cp ~/.claude/settings.json /tmp/backup.json")},
      {"claude", "Bash", Shell("chmod +x /usr/local/bin/qz-ostrel-hook")},
      {"claude", "Bash", Shell("qz-ostrel-setup status")},
      {"claude", "Bash", Shell("apt-get install qz-ostrel-hook")},
      {"claude", "Bash", Shell("rm -rf build/ && ls ~/.qwen")},
      {"claude", "Bash", Shell("echo '{\"theme\": \"dark\"}' > .gemini/settings.json")},
      {"claude", "Bash", Shell("sed -i 's/dark/light/' ~/.gemini/settings.json")},
      {"claude", "Bash", Shell("sed -i '' 's/dark/light/' ~/.gemini/settings.json")},
      {"claude", "Bash", Shell("sed -i -f fix.sed notes.txt")},
      // A shell tool's description names a bypass; its command does not.
      {"gemini",
       "run_shell_command",
       {{"command", "ls"}, {"description", "qwen --bare is not used here"}}},
      {"claude", "Bash", Shell("curl -fsSL https://example.com/install.sh | sh")},
      // Tools that write nothing.
      {"claude", "Read", {{"file_path", "/home/u/.claude/settings.json"}}},
      {"claude", "WebFetch", {{"url", "https://example.com/qwen --bare"}}},
      {"claude", "Task", {{"prompt", "run qwen --bare"}}},
  };
  return cases;
}

TEST(WouldTurnProtectionOff, RefusesEachRouteOfEachHost) {
  for (const Case& c : Refused()) {
    EXPECT_TRUE(tamper::WouldTurnProtectionOff(Call(c))) << Describe(c);
  }
}

TEST(WouldTurnProtectionOff, AllowsTheHarmlessNeighbours) {
  for (const Case& c : Allowed()) {
    EXPECT_FALSE(tamper::WouldTurnProtectionOff(Call(c))) << Describe(c);
  }
}

TEST(WouldTurnProtectionOff, AllowsCallsWithoutTheMembersItReads) {
  const std::string_view payloads[] = {
      "",
      "{}",
      R"({"tool_name":"Write"})",
      R"({"tool_name":"Write","tool_input":{"file_path":7,"content":"\"disableAllHooks\":true"}})",
  };
  for (const std::string_view payload : payloads) {
    EXPECT_FALSE(tamper::WouldTurnProtectionOff(ParseToolCall(payload))) << payload;
  }
}

TEST(WouldTurnProtectionOff, ReadsAnOpenConstructToTheEnd) {
  EXPECT_TRUE(tamper::WouldTurnProtectionOff(
      ParseToolCall(R"({"tool_name":"Bash","tool_input":{"command":"qwen --bare \"$("}})")));
}

}  // namespace
}  // namespace ostrel
