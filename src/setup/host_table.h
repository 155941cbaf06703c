// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_HOST_TABLE_H_
#define OSTREL_SETUP_HOST_TABLE_H_

#include <array>
#include <optional>
#include <string_view>

namespace ostrel::setup {

// How a host lays out its hook registration.
enum class Layout {
  kNested,  // event list of {"matcher", "hooks": [{"type", "command", ...}]} groups
  kFlat,    // event list of command entries
  kScript,  // an executable file that the host runs
};

// Where and in which schema one host reads its pre-tool-use hook.
struct HostSpec {
  std::string_view name;   // the --host value
  std::string_view agent;  // the --agent id written into the command line
  Layout layout;
  std::string_view home_variable;   // environment variable naming the host's folder, or ""
  std::string_view home_folder;     // the host's folder under $HOME when that is unset
  std::string_view user_file;       // relative to the host's folder
  std::string_view project_file;    // relative to the project folder; "" when there is none
  bool events_under_hooks;          // the events map is the "hooks" member, not the top level
  std::string_view event;           // the pre-tool-use event's key
  std::string_view command_member;  // the member that holds the command line
  bool typed;                       // the entry carries "type": "command"
  std::string_view timeout_member;  // "" when no time-out is written
  int timeout;                      // in the host's own unit
  bool versioned;                   // the file carries "version": 1
  bool project_trust;               // project hooks are read only in a trusted folder
  std::string_view note;            // printed after a successful install
  std::string_view also_runs;       // another member the host runs the command from, or ""
  bool comments;                    // the host's reader accepts comments in the file
  std::string_view off_switch;      // a top-level member that turns every hook off when true
  std::string_view hooks_config;    // an object whose "enabled": false turns hooks off and whose
                                    // "disabled" list names hooks turned off; "" when none
};

inline constexpr std::string_view kCodexTrustNote =
    "note: Codex runs a hook only once it is trusted. Start codex and approve the hook when it "
    "asks; it asks again whenever the entry changes. Until then every call runs unchecked.";

inline constexpr std::array<HostSpec, 8> kHosts = {{
    {"claude",
     "claude",
     Layout::kNested,
     "",
     ".claude",
     "settings.json",
     ".claude/settings.json",
     true,
     "PreToolUse",
     "command",
     true,
     "",
     0,
     false,
     false,
     "",
     "",
     false,
     "disableAllHooks",
     ""},
    {"cursor",
     "cursor",
     Layout::kFlat,
     "",
     ".cursor",
     "hooks.json",
     ".cursor/hooks.json",
     true,
     "preToolUse",
     "command",
     false,
     "",
     0,
     true,
     false,
     "",
     "",
     false,
     "",
     ""},
    {"copilot",
     "copilot",
     Layout::kFlat,
     "COPILOT_HOME",
     ".copilot",
     "hooks/qz-ostrel.json",
     ".github/hooks/qz-ostrel.json",
     true,
     "preToolUse",
     "bash",
     true,
     "timeoutSec",
     30,
     true,
     true,
     "",
     "command",
     false,
     "",
     ""},
    {"gemini",
     "gemini",
     Layout::kNested,
     "",
     ".gemini",
     "settings.json",
     ".gemini/settings.json",
     true,
     "BeforeTool",
     "command",
     true,
     "timeout",
     30000,
     false,
     true,
     "",
     "",
     true,
     "",
     "hooksConfig"},
    {"qwen",
     "qwen",
     Layout::kNested,
     "",
     ".qwen",
     "settings.json",
     ".qwen/settings.json",
     true,
     "PreToolUse",
     "command",
     true,
     "",
     0,
     false,
     true,
     "",
     "",
     true,
     "disableAllHooks",
     ""},
    {"codex",
     "codex",
     Layout::kNested,
     "",
     ".codex",
     "hooks.json",
     "",
     true,
     "PreToolUse",
     "command",
     true,
     "timeout",
     30,
     false,
     false,
     kCodexTrustNote,
     "",
     false,
     "",
     ""},
    {"droid", "droid", Layout::kNested, "",        ".factory", "hooks.json",
     "",      false,   "PreToolUse",    "command", true,       "",
     0,       false,   false,           "",        "",         false,
     "",      ""},
    {"cline",
     "cline",
     Layout::kScript,
     "",
     ".cline",
     "hooks/PreToolUse",
     ".clinerules/hooks/PreToolUse",
     false,
     "",
     "",
     false,
     "",
     0,
     false,
     false,
     "",
     "",
     false,
     "",
     ""},
}};

// The host of that --host value, if any.
const HostSpec* FindHost(std::string_view name);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_HOST_TABLE_H_
