// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SETUP_REGISTRATION_PLUGIN_FILE_H_
#define OSTREL_SETUP_REGISTRATION_PLUGIN_FILE_H_

#include <optional>
#include <string>
#include <string_view>

#include "setup/registration/plugin_template.h"

// The plugin file for hosts that load plugins rather than run command hooks:
// the template adapters/qz-ostrel-hook.js with the hook's command line filled
// in, and how a file in a plugin folder is recognised as one of ours.
namespace ostrel::setup {

// What the plugin runs: the hook program with --agent and an endpoint option.
struct PluginValues {
  std::string hook;
  std::string agent;
  std::string endpoint_option;  // --endpoint, or --endpoint-hex for bytes that are not UTF-8
  std::string endpoint;         // as the option takes it
  bool operator==(const PluginValues&) const = default;
};

// The values for a hook (its path valid UTF-8), an agent id and a socket path.
PluginValues PluginValuesFor(std::string_view hook, std::string_view agent,
                             std::string_view endpoint);

// A JavaScript string literal for valid UTF-8 text: JSON's escaping, and
// U+2028 and U+2029 escaped too, which older JavaScript does not take raw in
// a string.
std::string JsStringLiteral(std::string_view text);

// The plugin for these values: each quoted placeholder of the template becomes
// the string literal of its value.
std::string PluginFile(const PluginValues& values,
                       std::string_view plugin_template = kPluginTemplate);

// The template's line that marks a file as written by qz-ostrel-setup.
inline constexpr std::string_view kPluginMarker =
    "// Written by qz-ostrel-setup, which replaces or removes a file that keeps this line.";

// How a file in a plugin folder stands to us.
enum class PluginMatch {
  kNotOurs,  // a user's own file: never changed or removed
  kMarked,   // not what this version writes, but it keeps the line that says
             // qz-ostrel-setup wrote it (an older version, or edited)
  kFilled,   // exactly the template filled in with some values
};

struct ReadPlugin {
  PluginMatch match = PluginMatch::kNotOurs;
  std::optional<PluginValues> values;  // for kFilled
};

ReadPlugin ReadPluginFile(std::string_view text,
                          std::string_view plugin_template = kPluginTemplate);

// The hook's command line that the plugin's values amount to, as a settings
// file would hold it: what status shows and checks.
std::string PluginCommand(const PluginValues& values);

}  // namespace ostrel::setup

#endif  // OSTREL_SETUP_REGISTRATION_PLUGIN_FILE_H_
