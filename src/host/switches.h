// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_HOST_SWITCHES_H_
#define OSTREL_HOST_SWITCHES_H_

#include <span>
#include <string_view>

// The ways an agent, or anyone with the user's rights, can turn a host's
// hooks off beside the switches the host table already names (SetupRules'
// off_switch and hooks_config, SystemLayer's user_switch) and the hook's
// registration files themselves: the flags and variables that start a host's
// program without its hooks, and the files other than the registration's whose
// content can switch them off. One row per host, beside the host table; the
// hook refuses tool calls that would use them, qz-ostrel-setup's status
// reports the ones that live in files or the environment, and docs/deploy.md
// lists them with the version each was seen in.
namespace ostrel {

// A flag that starts the host's program without its hooks. With a `mentions`
// text the flag bypasses only when its value holds that text (and, with an
// `off` text, that one too, after it): Codex's `-c features.codex_hooks=false`.
struct BypassFlag {
  std::string_view flag;
  std::string_view mentions = {};
  std::string_view off = {};
};

// How the host's program reads a variable's value, as status judges one
// found in the environment or a file.
enum class VariableReading {
  kAnyValue,    // any value that is not empty
  kOffExactly,  // exactly the `off` text, letter case included
  kTruthy,      // 1, true, yes or on, letter case and surrounding blanks ignored
  kTrueOrOne,   // true or 1, letter case ignored
};

// A variable that turns the host's hooks off, or points the host at files of
// the caller's choosing. The hook refuses setting it to its `off` text in any
// letter case (more than the host's program takes, the safe side), or to any
// value when there is none. `reading` is how the host's program itself reads
// the value, which status follows.
struct BypassVariable {
  std::string_view name;
  std::string_view off = {};
  VariableReading reading = VariableReading::kAnyValue;
};

// Whether `value` of the variable, read as the host's program reads it, turns
// its hooks off.
bool TurnsOff(const BypassVariable& variable, std::string_view value);

// What a switch file holds.
enum class SwitchFileKind {
  kTrustedFolders,  // a folder marked with `off` is untrusted: its hooks and settings are skipped
  // Variable assignments, read into the host's environment: a `.env` file, or
  // with a `member` that JSON object of a settings file.
  kEnvironment,
  kSettings,  // a setting whose value `off` under `member` turns protection off
};

// Where the host reads a switch file from.
enum class SwitchFolder {
  kEither,   // the user's home and the project folder
  kHome,     // the user's home only
  kProject,  // the project folder only
};

// A file whose content can turn the host's protection off. `path` is under
// the user's home or a project folder ("~/" and "./" left out); a path
// without a folder (".env") is a file of that name in any folder the host
// reads it from. A host's variables files are listed in the order it looks
// for them in each folder.
struct SwitchFile {
  std::string_view path;
  SwitchFileKind kind;
  // kSettings: the member that holds the switch, in `object` (a dotted path
  // of JSON objects, or a TOML [table]) when one is given; kEnvironment: the
  // settings' object of variables.
  std::string_view member = {};
  std::string_view off = {};  // the value, as the file writes it, that turns protection off
  std::string_view object = {};
  bool toml = false;
  SwitchFolder folder = SwitchFolder::kEither;
};

// What a lock in the host's system layer holds against.
enum class LockHolds {
  kEverySwitch,         // every switch and bypass of the host's row, the user's switch too
  kUserSwitch,          // the setting of the user's own file (SystemLayer::user_switch)
  kTrustedFolders,      // the trusted-folders file's marks
  kProjectEnvironment,  // the variables of a `.env` in the project, not the user's own
};

// A setting that qz-ostrel-setup writes in the host's system file, where the
// host lets it win over the users' switches. The setting is `object`.`member`
// (`object` a dotted path of JSON objects, "" for a top-level member, or a
// TOML [table]) set to `value`, as the file writes it; with `variables` set,
// `member` is a list to which the names of the host's bypass variables are
// added, keeping its other items.
struct SystemLock {
  // In the host's system folder; the host's system file itself when it is
  // that file's name (a variable that moves the file moves the lock with it).
  std::string_view file;
  std::string_view object = {};
  std::string_view member;
  std::string_view value = {};
  bool toml = false;
  bool variables = false;
  LockHolds holds = LockHolds::kEverySwitch;
  // For a list that the lock creates: the items the host uses when no file
  // sets the list, which a list of the file's replaces, so that it keeps them.
  std::span<const std::string_view> list_defaults = {};
};

struct HostSwitches {
  std::string_view host;  // the host table's id
  // The host reads only the first variables file it finds (Gemini CLI);
  // otherwise the project's first and each of the user's own, the first that
  // sets a variable winning (Qwen Code). A variable set in the environment
  // wins over every file.
  bool first_environment_file_only = false;
  std::span<const std::string_view> programs = {};  // the names its program is started by
  std::span<const BypassFlag> flags = {};
  std::span<const BypassVariable> variables = {};
  std::span<const SwitchFile> files = {};
  std::span<const SystemLock> locks = {};
};

// Every host with switches of this kind, in the host table's order.
std::span<const HostSwitches> AllHostSwitches();

// The row of the host with this id; nullptr when it has none.
const HostSwitches* FindHostSwitches(std::string_view host);

}  // namespace ostrel

#endif  // OSTREL_HOST_SWITCHES_H_
