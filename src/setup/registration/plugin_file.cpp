// SPDX-License-Identifier: Apache-2.0
#include "setup/registration/plugin_file.h"

#include <array>
#include <cstddef>

#include "cmdline/hex.h"
#include "cmdline/hook_command.h"
#include "cmdline/options.h"
#include "setup/json/scan.h"
#include "text/utf8.h"

namespace ostrel::setup {
namespace {

// The template's placeholders, each written as "@NAME@" (with the quotes),
// and the value that replaces it.
struct Placeholder {
  std::string_view quoted;
  std::string PluginValues::*value;
};

constexpr std::array<Placeholder, 4> kPlaceholders = {{
    {R"("@HOOK_PROGRAM@")", &PluginValues::hook},
    {R"("@HOOK_AGENT@")", &PluginValues::agent},
    {R"("@HOOK_ENDPOINT_OPTION@")", &PluginValues::endpoint_option},
    {R"("@HOOK_ENDPOINT@")", &PluginValues::endpoint},
}};

// JavaScript ends a line at these two even inside a string in older engines.
struct LineSeparator {
  std::string_view raw;
  std::string_view escaped;
};
constexpr std::array<LineSeparator, 2> kLineSeparators = {{
    {"\xE2\x80\xA8", "\\u2028"},
    {"\xE2\x80\xA9", "\\u2029"},
}};

// The placeholder that starts at `at` in the template, if any.
const Placeholder* PlaceholderAt(std::string_view text, std::size_t at) {
  for (const Placeholder& placeholder : kPlaceholders) {
    if (text.substr(at).starts_with(placeholder.quoted)) return &placeholder;
  }
  return nullptr;
}

// The end of the string literal that starts at `at` (its opening quote), or
// npos when there is none: a control character or the text's end first.
std::size_t LiteralEnd(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '"') return std::string_view::npos;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) return std::string_view::npos;
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

bool HasLine(std::string_view text, std::string_view line) {
  for (std::size_t at = text.find(line); at != std::string_view::npos;
       at = text.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    const bool starts = at == 0 || text[at - 1] == '\n';
    const bool ends = end == text.size() || text[end] == '\n' || text[end] == '\r';
    if (starts && ends) return true;
  }
  return false;
}

// The values when `text` is the template filled in, each literal written the
// way JsStringLiteral writes it and each placeholder given one value.
std::optional<PluginValues> FilledValues(std::string_view text, std::string_view plugin_template) {
  PluginValues values;
  std::array<bool, kPlaceholders.size()> seen{};
  std::size_t at = 0;  // in text
  std::size_t t = 0;   // in the template
  while (t < plugin_template.size()) {
    const Placeholder* placeholder = PlaceholderAt(plugin_template, t);
    if (placeholder == nullptr) {
      if (at >= text.size() || text[at] != plugin_template[t]) return std::nullopt;
      ++at;
      ++t;
      continue;
    }
    const std::size_t end = LiteralEnd(text, at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view literal = text.substr(at, end - at);
    std::string value = DecodeJsonString(literal);
    if (!utf8::IsValid(value) || JsStringLiteral(value) != literal) return std::nullopt;
    const auto index = static_cast<std::size_t>(placeholder - kPlaceholders.data());
    std::string& slot = values.*placeholder->value;
    if (seen[index] && slot != value) return std::nullopt;
    seen[index] = true;
    slot = std::move(value);
    at = end;
    t += placeholder->quoted.size();
  }
  if (at != text.size()) return std::nullopt;
  if (values.endpoint_option != cmdline::kEndpointOption &&
      values.endpoint_option != cmdline::kEndpointHexOption) {
    return std::nullopt;
  }
  return values;
}

}  // namespace

PluginValues PluginValuesFor(std::string_view hook, std::string_view agent,
                             std::string_view endpoint) {
  PluginValues values{std::string(hook), std::string(agent), std::string(cmdline::kEndpointOption),
                      std::string(endpoint)};
  if (!utf8::IsValid(endpoint)) {
    values.endpoint_option = cmdline::kEndpointHexOption;
    values.endpoint = cmdline::HexEncode(endpoint);
  }
  return values;
}

std::string JsStringLiteral(std::string_view text) {
  const std::string json = QuoteJsonString(text);
  std::string literal;
  literal.reserve(json.size());
  for (std::size_t at = 0; at < json.size();) {
    const std::string_view rest = std::string_view(json).substr(at);
    const LineSeparator* separator = nullptr;
    for (const LineSeparator& candidate : kLineSeparators) {
      if (rest.starts_with(candidate.raw)) separator = &candidate;
    }
    if (separator != nullptr) {
      literal += separator->escaped;
      at += separator->raw.size();
    } else {
      literal += json[at++];
    }
  }
  return literal;
}

std::string PluginFile(const PluginValues& values, std::string_view plugin_template) {
  std::string text;
  text.reserve(plugin_template.size() + 256);
  for (std::size_t t = 0; t < plugin_template.size();) {
    if (const Placeholder* placeholder = PlaceholderAt(plugin_template, t)) {
      text += JsStringLiteral(values.*placeholder->value);
      t += placeholder->quoted.size();
    } else {
      text += plugin_template[t++];
    }
  }
  return text;
}

ReadPlugin ReadPluginFile(std::string_view text, std::string_view plugin_template) {
  ReadPlugin read;
  read.values = FilledValues(text, plugin_template);
  if (read.values) {
    read.match = PluginMatch::kFilled;
  } else if (HasLine(text, kPluginMarker)) {
    read.match = PluginMatch::kMarked;
  }
  return read;
}

std::string PluginCommand(const PluginValues& values) {
  std::string endpoint = values.endpoint;
  if (values.endpoint_option == cmdline::kEndpointHexOption) {
    endpoint = cmdline::HexDecode(values.endpoint).value_or(std::string());
  }
  return cmdline::BuildHookCommand(values.hook, values.agent, endpoint);
}

}  // namespace ostrel::setup
