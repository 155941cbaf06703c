// SPDX-License-Identifier: Apache-2.0
// The plugin file: the template filled in with string literals that hold any
// path, read back to the same values, and a file is ours only when it is
// exactly that or keeps our marker line.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "setup/registration/plugin_file.h"

namespace {

using ostrel::setup::JsStringLiteral;
using ostrel::setup::kPluginMarker;
using ostrel::setup::kPluginTemplate;
using ostrel::setup::PluginCommand;
using ostrel::setup::PluginFile;
using ostrel::setup::PluginMatch;
using ostrel::setup::PluginValues;
using ostrel::setup::PluginValuesFor;
using ostrel::setup::ReadPluginFile;

const PluginValues kValues = PluginValuesFor("/usr/bin/qz-ostrel-hook", "opencode", "/run/a.sock");

TEST(SetupPluginFile, StringLiteralsEscapeWhatJavaScriptCannotHoldRaw) {
  const struct {
    std::string_view text;
    std::string_view literal;
  } cases[] = {
      {"/opt/a b/qz-ostrel-hook", R"("/opt/a b/qz-ostrel-hook")"},
      {R"(it's "quoted" \ here)", R"("it's \"quoted\" \\ here")"},
      {"line\nbreak\ttab\x01", R"("line\nbreak\ttab\u0001")"},
      // Line and paragraph separators end a line in older JavaScript.
      {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"caf\u00e9 \u65e5", "\"caf\u00e9 \u65e5\""},
      {"*/ ${x} `", R"("*/ ${x} `")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsStringLiteral(c.text), c.literal) << c.text;
}

TEST(SetupPluginFile, FilledInPluginReadsBackToItsValues) {
  const PluginValues cases[] = {
      kValues,
      PluginValuesFor("/Users/x/Application Support/it's \"q\"/qz-ostrel-hook", "kilo",
                      "/tmp/a\\b\n\u2028.sock"),
      // A value that looks like a placeholder is not filled in again.
      PluginValuesFor("/opt/\"@HOOK_AGENT@\"/qz-ostrel-hook", "pi", "\"@HOOK_ENDPOINT@\""),
      // A socket path that is not UTF-8 goes as hex.
      PluginValuesFor("/opt/qz-ostrel-hook", "pi", "/tmp/\xff.sock"),
  };
  for (const PluginValues& values : cases) {
    const std::string plugin = PluginFile(values);
    SCOPED_TRACE(values.hook);
    EXPECT_EQ(plugin.find("= \"@HOOK_"), std::string::npos);
    EXPECT_EQ(plugin.find("\u2028"), std::string::npos);
    const auto read = ReadPluginFile(plugin);
    EXPECT_EQ(read.match, PluginMatch::kFilled);
    EXPECT_EQ(read.values, values);
  }
  const PluginValues hex = PluginValuesFor("/h/qz-ostrel-hook", "pi", "/tmp/\xff.sock");
  EXPECT_EQ(hex.endpoint_option, "--endpoint-hex");
  EXPECT_EQ(hex.endpoint, "2f746d702fff2e736f636b");
  EXPECT_EQ(PluginCommand(hex),
            "/h/qz-ostrel-hook --agent pi --endpoint-hex 2f746d702fff2e736f636b");
  EXPECT_EQ(PluginCommand(kValues),
            "/usr/bin/qz-ostrel-hook --agent opencode --endpoint /run/a.sock");
}

TEST(SetupPluginFile, TheTemplateCarriesTheMarkerLine) {
  EXPECT_NE(kPluginTemplate.find("\n" + std::string(kPluginMarker) + "\n"), std::string::npos);
}

TEST(SetupPluginFile, OnlyOurFileOrOneWithOurMarkerIsOurs) {
  const std::string ours = PluginFile(kValues);
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = ours;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string marker(kPluginMarker);
  const struct {
    std::string text;
    PluginMatch match;
  } cases[] = {
      {ours, PluginMatch::kFilled},
      // Edited beyond the values, or written by another version: the marker decides.
      {replaced("DEADLINE_MS = 6000", "DEADLINE_MS = 60"), PluginMatch::kMarked},
      // Without the marker, only the exact text is ours, and that has the marker.
      {replaced(marker, "// mine now"), PluginMatch::kNotOurs},
      {ours + "\n", PluginMatch::kMarked},
      {ours.substr(0, ours.size() - 1), PluginMatch::kMarked},
      // A value written another way than ours, or an option the hook lacks.
      {replaced(R"("/run/a.sock")", R"("\/run/a.sock")"), PluginMatch::kMarked},
      {replaced(R"("--endpoint")", R"("--agent")"), PluginMatch::kMarked},
      {replaced(R"("opencode")", R"("open" + "code")"), PluginMatch::kMarked},
      // The marker only counts as a whole line.
      {"export default () => {};\n", PluginMatch::kNotOurs},
      {"// " + marker + "\nexport default () => {};\n", PluginMatch::kNotOurs},
      {"export default () => {};\n" + marker + "\n", PluginMatch::kMarked},
      {"", PluginMatch::kNotOurs},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadPluginFile(c.text).match, c.match) << c.text.substr(0, 300);
  }
}

}  // namespace
