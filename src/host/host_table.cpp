// SPDX-License-Identifier: Apache-2.0
// The agent hosts: one entry per host, saying only what differs from the
// defaults of HookRules (the generic host) and SetupRules (Claude Code's
// nested entry). What each host does is described in its section of
// docs/hosts.md, and the version it was seen in is its row of the versions
// table there (the real-host tests prove it); docs/setup.md describes the
// files, switches and comments qz-ostrel-setup heeds. tests/host_table_test.cpp
// checks that a host added here is in both, in the man pages, README.md,
// tests/hosts/ and examples/.
#include <array>

#include "host/decision.h"
#include "host/host.h"

namespace ostrel {
namespace {

// GitHub Copilot tools that can reach the web (docs/hosts.md, "GitHub
// Copilot": the CLI's at the version of its row in the versions table; VS
// Code's from GitHub's documentation, no version recorded).
constexpr std::array<std::string_view, 10> kCopilotTools = {
    // The CLI's own names (its camelCase "preToolUse" event).
    "bash",
    "powershell",
    "web_fetch",
    // The CLI's Claude-compatible "PreToolUse" event: Bash for bash and
    // powershell, WebFetch for web_fetch.
    "Bash",
    "WebFetch",
    // The VS Code agent.
    "run_in_terminal",
    "send_to_terminal",
    "create_and_run_task",
    "fetch_webpage",
    "open_browser_page",
};
// Cursor tools that reach the web (docs/hosts.md, "Cursor": from Cursor's
// hooks documentation, no version recorded).
constexpr std::array<std::string_view, 3> kCursorTools = {"WebFetch", "Shell", "Fetch"};

constexpr std::string_view kCodexTrustNote =
    "note: Codex runs a hook only once it is trusted. Start codex and approve the hook when it "
    "asks; it asks again whenever the entry changes. Until then every call runs unchecked.";

// This build's platform's system folder: macOS keeps them elsewhere.
constexpr std::string_view ForThisPlatform([[maybe_unused]] std::string_view linux_folder,
                                           [[maybe_unused]] std::string_view macos_folder) {
#ifdef __APPLE__
  return macos_folder;
#else
  return linux_folder;
#endif
}

// The system layers, seen in the hosts' programs (docs/deploy.md).
constexpr SystemLayer kClaudeSystem = {
    .folder = ForThisPlatform("/etc/claude-code", "/Library/Application Support/ClaudeCode"),
    .file = "managed-settings.d/qz-ostrel-hook.json",
    .drop_in = true,
};
constexpr SystemLayer kGeminiSystem = {
    .folder = ForThisPlatform("/etc/gemini-cli", "/Library/Application Support/GeminiCli"),
    .file = "settings.json",
    .variable = "GEMINI_CLI_SYSTEM_SETTINGS_PATH",
    .user_switch = {.object = "hooksConfig", .member = "enabled", .off = false},
};
constexpr SystemLayer kQwenSystem = {
    .folder = ForThisPlatform("/etc/qwen-code", "/Library/Application Support/QwenCode"),
    .file = "settings.json",
    .variable = "QWEN_CODE_SYSTEM_SETTINGS_PATH",
    .user_switch = {.member = "disableAllHooks", .off = true},
};
// Codex's program names no macOS folder of its own. `codex_hooks = false`
// under [features] in the user's config.toml turns every hook off, the
// system's too.
constexpr SystemLayer kCodexSystem = {.folder = "/etc/codex",
                                      .file = "hooks.json",
                                      .user_switch = {.file = "config.toml",
                                                      .object = "features",
                                                      .member = "codex_hooks",
                                                      .off = false,
                                                      .toml = true}};
constexpr SystemLayer kDroidSystem = {
    .folder = ForThisPlatform("/etc/factory", "/Library/Application Support/Factory"),
    .file = "settings.json",
    .user_switch = {.file = "settings.json",
                    .object = "hooks",
                    .member = "hooksDisabled",
                    .off = true,
                    .system_member = "allowManagedHooksOnly",
                    .system_value = true},
};

// OpenCode and Kilo read only their configuration file in the system folder,
// not a plugin folder there: the plugin is named in its "plugin" list.
constexpr SystemLayer kOpenCodeSystem = {
    .folder = ForThisPlatform("/etc/opencode", "/Library/Application Support/opencode"),
    .file = "plugins/qz-ostrel-hook.js",
    .plugin_list_file = "opencode.json",
    .plugin_list = "plugin",
};
// Kilo's program was not read for a macOS folder of its own.
constexpr SystemLayer kKiloSystem = {
    .folder = "/etc/kilo",
    .file = "plugins/qz-ostrel-hook.js",
    .plugin_list_file = "kilo.json",
    .plugin_list = "plugin",
};

// The order is the one qz-ostrel-setup lists the hosts in. The shells: Claude
// Code runs a hook with bash (its own messages say so), Gemini CLI and Qwen
// Code with `bash -c` (their hook runners), Copilot its "bash" member with
// bash; the others are taken to use sh, which nothing observed contradicts.
// The shell tools are named as each host's events name them (docs/hosts.md);
// a host without one of its own sends Claude Code's.
constexpr auto kHosts = std::to_array<Host>({
    {
        .id = "claude",
        .hook = {.inspection = Inspection::kNotFromCursor},
        .setup = {.home_folder = ".claude",
                  .user_file = "settings.json",
                  .project_file = ".claude/settings.json",
                  .shell = "bash",
                  .off_switch = "disableAllHooks",
                  .system = kClaudeSystem},
    },
    {
        .id = "cursor",
        .hook = {.inspection = Inspection::kListedToolsOnly,
                 .tools = kCursorTools,
                 .deny_decision = CursorDecision},
        .setup = {.layout = Layout::kFlat,
                  .home_folder = ".cursor",
                  .user_file = "hooks.json",
                  .project_file = ".cursor/hooks.json",
                  .shell_tool = {.name = "Shell"},
                  .event = "preToolUse",
                  .typed = false,
                  .versioned = true},
        .not_in_tier = "Cursor is an editor, not a command-line program",
    },
    {
        .id = "copilot",
        .hook = {.inspection = Inspection::kListedToolsOnly,
                 .tools = kCopilotTools,
                 .deny_decision = CopilotDecision},
        .setup = {.layout = Layout::kFlat,
                  .home_variable = "COPILOT_HOME",
                  .home_folder = ".copilot",
                  .user_file = "hooks/qz-ostrel.json",
                  .project_file = ".github/hooks/qz-ostrel.json",
                  .shell = "bash",
                  .shell_tool = {.shape = ShellEventShape::kCamel, .name = "bash"},
                  .event = "preToolUse",
                  .command_member = "bash",
                  .also_runs = "command",
                  .timeout_member = "timeoutSec",
                  .timeout = 30,
                  .versioned = true,
                  .project_trust = true,
                  .refuses_on_hook_failure = true},
    },
    {
        .id = "gemini",
        .hook = {.deny_decision = GeminiDecision},
        .setup = {.home_folder = ".gemini",
                  .user_file = "settings.json",
                  .project_file = ".gemini/settings.json",
                  .shell = "bash",
                  .shell_tool = {.name = "run_shell_command"},
                  .event = "BeforeTool",
                  .timeout_member = "timeout",
                  .timeout = 30000,
                  .project_trust = true,
                  .refuses_on_hook_failure = true,
                  .comments = true,
                  .hooks_config = "hooksConfig",
                  .system = kGeminiSystem},
    },
    {
        .id = "qwen",
        .setup = {.home_folder = ".qwen",
                  .user_file = "settings.json",
                  .project_file = ".qwen/settings.json",
                  .shell = "bash",
                  .shell_tool = {.name = "run_shell_command"},
                  .project_trust = true,
                  .comments = true,
                  .off_switch = "disableAllHooks",
                  .system = kQwenSystem},
    },
    {
        .id = "codex",
        .setup = {.home_folder = ".codex",
                  .user_file = "hooks.json",
                  .timeout_member = "timeout",
                  .timeout = 30,
                  .note = kCodexTrustNote,
                  .system = kCodexSystem},
    },
    {
        .id = "droid",
        .setup = {.home_folder = ".factory",
                  .user_file = "hooks.json",
                  .shell_tool = {.name = "Execute"},
                  .events_under_hooks = false,
                  .system = kDroidSystem},
    },
    {
        .id = "cline",
        .hook = {.event_shape = EventShape::kToolCallObject, .deny_decision = ClineDecision},
        .setup = {.layout = Layout::kScript,
                  .home_folder = ".cline",
                  .user_file = "hooks/PreToolUse",
                  .project_file = ".clinerules/hooks/PreToolUse",
                  .shell_tool = {.shape = ShellEventShape::kToolCall, .name = "run_commands"}},
    },
    // The plugin hosts run the hook through the plugin, which hands over every
    // call as a Claude Code event and reads Claude Code's decision: the
    // generic rules. OpenCode and Kilo read both plugin/ and plugins/.
    {
        .id = "opencode",
        .setup = {.layout = Layout::kPlugin,
                  .home_variable = "XDG_CONFIG_HOME",
                  .home_folder = ".config",
                  .user_file = "opencode/plugins/qz-ostrel-hook.js",
                  .own_folder = "opencode",
                  .project_file = ".opencode/plugins/qz-ostrel-hook.js",
                  .system = kOpenCodeSystem},
    },
    {
        .id = "kilo",
        .setup = {.layout = Layout::kPlugin,
                  .home_variable = "XDG_CONFIG_HOME",
                  .home_folder = ".config",
                  .user_file = "kilo/plugins/qz-ostrel-hook.js",
                  .own_folder = "kilo",
                  .project_file = ".kilo/plugins/qz-ostrel-hook.js",
                  .system = kKiloSystem},
    },
    {
        .id = "pi",
        .setup = {.layout = Layout::kPlugin,
                  .home_variable = "PI_CODING_AGENT_DIR",
                  .home_folder = ".pi/agent",
                  .user_file = "extensions/qz-ostrel-hook.js",
                  .project_file = ".pi/extensions/qz-ostrel-hook.js"},
    },
});

}  // namespace

std::span<const Host> Hosts() { return kHosts; }

}  // namespace ostrel
