// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOST_HOST_H_
#define OSTREL_HOST_HOST_H_

#include <span>
#include <string>
#include <string_view>

#include "host/decision.h"
#include "tool_call/tool_call.h"

namespace ostrel {

// Which tool calls of a host the hook inspects.
enum class Inspection {
  kEveryCall,        // all of them
  kNotFromCursor,    // all but events that Cursor sent with its "cursor_version" mark
  kListedToolsOnly,  // only tools whose name equals an entry of `HookRules::tools`, letter case
                     // included
};

// How the hook reads a host's event and answers it. The defaults are the
// generic host's, which any id outside the host table gets.
struct HookRules {
  EventShape event_shape = EventShape::kTopLevel;
  Inspection inspection = Inspection::kEveryCall;
  std::span<const std::string_view> tools = {};  // for kListedToolsOnly
  // The deny decision object, as compact JSON text without a newline.
  std::string (*deny_decision)(std::string_view message) = ClaudeDecision;
};

bool operator==(const HookRules& a, const HookRules& b);

// How a host lays out its hook registration.
enum class Layout {
  kNested,  // event list of {"matcher", "hooks": [{"type", "command", ...}]} groups
  kFlat,    // event list of command entries
  kScript,  // an executable file that the host runs
  kPlugin,  // a plugin module in the folder the host loads plugins from, which runs the hook
};

// A setting in the user's own files that stops the host from running the
// system layer's hooks, and a setting of the system file that wins over it
// which qz-ostrel-setup does not write (the locks it writes are in
// switches.h). The user's is "object"."member", or a top-level member when
// "object" is ""; the system file's is a top-level member.
struct UserSwitch {
  std::string_view file = {};  // beside the user's file; "" for the user's file itself
  std::string_view object = {};
  std::string_view member = {};
  bool off = true;                      // the value that turns the hooks off
  std::string_view system_member = {};  // "" when nothing wins over it
  bool system_value = true;             // the value that wins
  bool toml = false;  // the file is TOML and `object` names a [table] (Codex's config.toml)
};

// The layer that root writes for every user of the machine. A host without
// one has an empty folder.
struct SystemLayer {
  // The folder for this build's platform (macOS has its own).
  std::string_view folder = {};
  // The file qz-ostrel-setup edits, relative to the folder.
  std::string_view file = {};
  // The host's variable that names the file in its place ("" when none).
  std::string_view variable = {};
  // The file is a drop-in of our own rather than a shared one.
  bool drop_in = false;
  // The events map is the "hooks" member (the user's file may differ).
  bool events_under_hooks = true;
  // For a plugin host that loads only the plugins its configuration names:
  // that file, in the same folder, and its list member.
  std::string_view plugin_list_file = {};
  std::string_view plugin_list = {};
  UserSwitch user_switch = {};
};

// Where and in which schema a host reads its pre-tool-use hook: what
// qz-ostrel-setup writes. The defaults are the common case, Claude Code's
// nested entry under "hooks". A kScript host's file is a script and a
// kPlugin host's the plugin (adapters/qz-ostrel-hook.js filled in): they use
// only the files and the note.
// How a host's event writes a call of its shell tool, for the sample event of
// `qz-ostrel-setup test` (docs/hosts.md, each host's section).
enum class ShellEventShape {
  kClaude,    // "hook_event_name", "tool_name", "tool_input": {"command"}
  kCamel,     // "toolName", "toolArgs": {"command"}
  kToolCall,  // "tool_call": {"name", "input": {"commands": [...]}}
};

struct ShellTool {
  ShellEventShape shape = ShellEventShape::kClaude;
  std::string_view name = "Bash";  // the tool's name as it reaches the hook
};

struct SetupRules {
  Layout layout = Layout::kNested;
  // The user's file: $<home_variable>/<user_file> when the host honours such a
  // variable and it is set, else $HOME/<home_folder>/<user_file>.
  std::string_view home_variable = {};
  std::string_view home_folder = {};
  std::string_view user_file = {};
  // The host's own folder under that base when the base is shared with other
  // programs (~/.config); "" when the base is the host's own folder. Its
  // existence tells that the host is set up for the user.
  std::string_view own_folder = {};
  // The project's file, relative to the project folder; "" when there is none.
  std::string_view project_file = {};
  // The shell the host runs the command line with, as `<shell> -c <line>`
  // (found in PATH). A kScript host runs its file and a kPlugin host's plugin
  // runs the hook's own words, without a shell.
  std::string_view shell = "sh";
  // The host's shell tool; Claude Code's unless the host has its own.
  ShellTool shell_tool = {};
  // The events map is the "hooks" member, not the top level of the file.
  bool events_under_hooks = true;
  // The pre-tool-use event's key.
  std::string_view event = "PreToolUse";
  // The member that holds the command line, and another member the host runs
  // the command from ("" when none).
  std::string_view command_member = "command";
  std::string_view also_runs = {};
  // The entry carries "type": "command".
  bool typed = true;
  // The member that holds the time-out ("" when none is written), and the
  // time-out in the host's own unit.
  std::string_view timeout_member = {};
  int timeout = 0;
  // The file carries "version": 1.
  bool versioned = false;
  // The host reads a project's hooks only in a folder the user trusts.
  bool project_trust = false;
  // The host refuses the call when its hook exits non-zero, also when the
  // hook program is gone (its shell's 127): the registered command line then
  // ends so that it exits 0, and the call runs (hook_command.h).
  bool refuses_on_hook_failure = false;
  // Printed after a successful install; "" when none.
  std::string_view note = {};
  // The host's reader accepts comments in the file.
  bool comments = false;
  // A top-level member that turns every hook off when true; "" when none.
  std::string_view off_switch = {};
  // An object whose "enabled": false turns hooks off and whose "disabled" list
  // names hooks turned off (kHooksConfigEnabled, kHooksConfigDisabled); ""
  // when none.
  std::string_view hooks_config = {};
  // The file is ours alone: remove deletes it once nothing else is left.
  bool drop_in = false;
  SystemLayer system = {};
};

// The members of SetupRules::hooks_config's object.
inline constexpr std::string_view kHooksConfigEnabled = "enabled";
inline constexpr std::string_view kHooksConfigDisabled = "disabled";

// Everything known about one agent host.
struct Host {
  std::string_view id = {};  // the hook's --agent id and qz-ostrel-setup's --host value
  HookRules hook = {};
  SetupRules setup = {};
  // Why the real-host tests (tests/hosts/) do not run the host, as
  // docs/hosts.md says; empty when they do.
  std::string_view not_in_tier = {};
};

// Every host in the table, in the order qz-ostrel-setup lists them.
std::span<const Host> Hosts();

// The host with this id, compared byte for byte ("Claude" is not "claude");
// nullptr when there is none.
const Host* FindHost(std::string_view id);

// The hook's rules for an --agent id: its host's, or the generic host's for an
// id that is not in the table.
const HookRules& HookRulesFor(std::string_view id);

// Whether the rules for an --agent id differ from the generic host's.
bool HasRulesOfItsOwn(std::string_view id);

// Whether the hook inspects this tool call; the others are allowed without a
// word.
bool ShouldInspect(const HookRules& host, const ToolCall& call);

// Whether the call is another host's to check: an event that Cursor sent to
// a hook registered for Claude Code. The hook leaves it alone entirely.
bool LeftToAnotherHost(const HookRules& host, const ToolCall& call);

}  // namespace ostrel

#endif  // OSTREL_HOST_HOST_H_
