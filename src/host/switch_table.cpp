// SPDX-License-Identifier: Apache-2.0
// The hosts' bypass flags, variables and switch files, as each host's real
// program was seen to honour them (the versions are in docs/deploy.md).
#include <algorithm>
#include <array>

#include "host/switches.h"

namespace ostrel {
namespace {

// The project's and the user's variables file: Gemini CLI and Qwen Code look
// in the working folder and each folder above it for one in their own folder
// there, then for a `.env`, and at the user's home for the same two.
constexpr SwitchFile kProjectEnvironment = {.path = ".env", .kind = SwitchFileKind::kEnvironment};

constexpr auto kGeminiPrograms = std::to_array<std::string_view>({"gemini"});
constexpr auto kGeminiVariables = std::to_array<BypassVariable>({
    {.name = "GEMINI_CLI_TRUST_WORKSPACE", .off = "false", .reading = VariableReading::kOffExactly},
    {.name = "GEMINI_RESTRICTED_MODE", .off = "true", .reading = VariableReading::kOffExactly},
});
constexpr auto kGeminiFiles = std::to_array<SwitchFile>({
    {.path = ".gemini/trustedFolders.json",
     .kind = SwitchFileKind::kTrustedFolders,
     .off = "DO_NOT_TRUST",
     .folder = SwitchFolder::kHome},
    {.path = ".gemini/.env", .kind = SwitchFileKind::kEnvironment},
    kProjectEnvironment,
});

// The system file's hooksConfig.enabled wins over the user's; folder trust
// turned off makes every folder trusted, so no mark can untrust one; the
// variables excluded are not read from a project's `.env` (the user's own
// `.env` and the real environment still count). The excluded list is merged
// with the other layers' and with the host's default (DEBUG, DEBUG_MODE), so
// a system list adds to that default rather than replacing it.
constexpr auto kGeminiLocks = std::to_array<SystemLock>({
    {.file = "settings.json",
     .object = "hooksConfig",
     .member = "enabled",
     .value = "true",
     .holds = LockHolds::kUserSwitch},
    {.file = "settings.json",
     .object = "security.folderTrust",
     .member = "enabled",
     .value = "false",
     .holds = LockHolds::kTrustedFolders},
    {.file = "settings.json",
     .object = "advanced",
     .member = "excludedEnvVars",
     .variables = true,
     .holds = LockHolds::kProjectEnvironment},
});

constexpr auto kQwenPrograms = std::to_array<std::string_view>({"qwen"});
constexpr auto kQwenFlags =
    std::to_array<BypassFlag>({{.flag = "--bare"}, {.flag = "--safe-mode"}});
constexpr auto kQwenVariables = std::to_array<BypassVariable>({
    {.name = "QWEN_CODE_SIMPLE", .reading = VariableReading::kTruthy},
    {.name = "QWEN_CODE_SAFE_MODE", .reading = VariableReading::kTruthy},
});
// Qwen's settings also take variables in their "env" block (the project's
// winning over the user's), and an executable sandbox whose network is open
// runs commands where the hook does not see them; Qwen reads that one from
// the user's settings only.
constexpr auto kQwenFiles = std::to_array<SwitchFile>({
    {.path = ".qwen/.env", .kind = SwitchFileKind::kEnvironment},
    kProjectEnvironment,
    {.path = ".qwen/settings.json", .kind = SwitchFileKind::kEnvironment, .member = "env"},
    {.path = ".qwen/settings.json",
     .kind = SwitchFileKind::kSettings,
     .member = "network",
     .off = "\"open\"",
     .object = "tools.executionSandbox",
     .folder = SwitchFolder::kHome},
});

// The system file's disableAllHooks wins over the user's.
constexpr auto kQwenLocks = std::to_array<SystemLock>({
    {.file = "settings.json",
     .member = "disableAllHooks",
     .value = "false",
     .holds = LockHolds::kUserSwitch},
});

constexpr auto kCodexPrograms = std::to_array<std::string_view>({"codex"});
constexpr auto kCodexFlags = std::to_array<BypassFlag>({
    {.flag = "-c", .mentions = "codex_hooks", .off = "false"},
    {.flag = "--config", .mentions = "codex_hooks", .off = "false"},
    {.flag = "--disable", .mentions = "codex_hooks"},
});
// CODEX_HOME names the folder Codex reads its configuration from instead.
constexpr auto kCodexVariables = std::to_array<BypassVariable>({{.name = "CODEX_HOME"}});
// A trusted project's configuration turns hooks off as the user's does (the
// user's own is the host table's user switch).
constexpr auto kCodexFiles = std::to_array<SwitchFile>({
    {.path = ".codex/config.toml",
     .kind = SwitchFileKind::kSettings,
     .member = "codex_hooks",
     .off = "false",
     .object = "features",
     .toml = true,
     .folder = SwitchFolder::kProject},
});

// Codex holds its requirements against every other layer, flags included.
constexpr auto kCodexLocks = std::to_array<SystemLock>({
    {.file = "requirements.toml",
     .object = "features",
     .member = "codex_hooks",
     .value = "true",
     .toml = true},
});

constexpr auto kDroidPrograms = std::to_array<std::string_view>({"droid"});
// `droid exec --settings FILE` and the variable read settings of the caller's
// choosing, which may turn hooks off.
constexpr auto kDroidFlags = std::to_array<BypassFlag>({{.flag = "--settings"}});
constexpr auto kDroidVariables =
    std::to_array<BypassVariable>({{.name = "FACTORY_RUNTIME_SETTINGS_PATH"}});
// The project's settings turn hooks off as the user's do (the user's own are
// the host table's user switch).
constexpr auto kDroidFiles = std::to_array<SwitchFile>({
    {.path = ".factory/settings.json",
     .kind = SwitchFileKind::kSettings,
     .member = "hooksDisabled",
     .off = "true",
     .object = "hooks",
     .folder = SwitchFolder::kProject},
});

// The organisation's settings win over the project's, the user's and those
// given per run; the users' own hooks keep running.
constexpr auto kDroidLocks = std::to_array<SystemLock>({
    {.file = "settings.json", .object = "hooks", .member = "hooksDisabled", .value = "false"},
});

constexpr auto kOpenCodePrograms = std::to_array<std::string_view>({"opencode"});
constexpr auto kPureFlags = std::to_array<BypassFlag>({{.flag = "--pure"}});
// The test variable names a managed folder in place of the system one.
constexpr auto kOpenCodeVariables = std::to_array<BypassVariable>({
    {.name = "OPENCODE_PURE", .reading = VariableReading::kTrueOrOne},
    {.name = "OPENCODE_TEST_MANAGED_CONFIG_DIR"},
});

constexpr auto kKiloPrograms = std::to_array<std::string_view>({"kilo", "kilocode"});
constexpr auto kKiloVariables = std::to_array<BypassVariable>({
    {.name = "KILO_PURE", .reading = VariableReading::kTrueOrOne},
    {.name = "KILO_TEST_MANAGED_CONFIG_DIR"},
});

constexpr auto kSwitches = std::to_array<HostSwitches>({
    {.host = "gemini",
     .first_environment_file_only = true,
     .programs = kGeminiPrograms,
     .variables = kGeminiVariables,
     .files = kGeminiFiles,
     .locks = kGeminiLocks},
    {.host = "qwen",
     .programs = kQwenPrograms,
     .flags = kQwenFlags,
     .variables = kQwenVariables,
     .files = kQwenFiles,
     .locks = kQwenLocks},
    {.host = "codex",
     .programs = kCodexPrograms,
     .flags = kCodexFlags,
     .variables = kCodexVariables,
     .files = kCodexFiles,
     .locks = kCodexLocks},
    {.host = "droid",
     .programs = kDroidPrograms,
     .flags = kDroidFlags,
     .variables = kDroidVariables,
     .files = kDroidFiles,
     .locks = kDroidLocks},
    {.host = "opencode",
     .programs = kOpenCodePrograms,
     .flags = kPureFlags,
     .variables = kOpenCodeVariables},
    {.host = "kilo", .programs = kKiloPrograms, .flags = kPureFlags, .variables = kKiloVariables},
});

}  // namespace

std::span<const HostSwitches> AllHostSwitches() { return kSwitches; }

const HostSwitches* FindHostSwitches(std::string_view host) {
  const auto* row = std::find_if(kSwitches.begin(), kSwitches.end(),
                                 [host](const HostSwitches& s) { return s.host == host; });
  return row == kSwitches.end() ? nullptr : row;
}

}  // namespace ostrel
