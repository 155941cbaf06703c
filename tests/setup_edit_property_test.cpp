// SPDX-License-Identifier: Apache-2.0
// Install then remove gives back the very bytes of a file that held no entry
// of ours, over generated files: every indentation, line end, byte-order
// mark, number and escape as written, other hooks, duplicate keys away from
// our entry and, for the hosts whose reader takes them, comments.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "setup/registration/hook_entries.h"
#include "setup_invocation.h"

namespace {

using ostrel::Host;
using ostrel::Layout;
using ostrel::setup::FindEntries;
using ostrel::setup::InstallEntry;
using ostrel::setup::RemoveEntries;
using ostrel::testing::InvocationOf;

constexpr std::uint32_t kSeed = 20261217;
constexpr int kCases = 300;
constexpr int kMaxValueDepth = 3;
constexpr std::string_view kCommand = "/opt/q/bin/qz-ostrel-hook --agent x --endpoint /run/a.sock";

constexpr std::array<std::string_view, 10> kScalars = {
    "18446744073709551617", "1e400",           "-0",   "1.10", "1e-7", "true", "null",
    R"("\/\u00e9\ud800")",  R"("é \"q\" \\")", R"("")"};
constexpr std::array<std::string_view, 4> kOtherCommands = {
    "audit --log /var/log/a", R"(logger -t audit \"qz-ostrel-hook was called\")",
    "qz-ostrel-hook --agent x --endpoint /s; exit 2", "/usr/bin/qz-ostrel-hook-old"};
constexpr std::array<std::string_view, 3> kUnits = {"  ", "    ", "\t"};
constexpr std::array<std::string_view, 4> kKeys = {"theme", "model", "x", "permissions"};

// Writes a random document in one style; the same generator state gives the
// same text on every platform (only the engine's raw output is used).
class FileGenerator {
 public:
  FileGenerator(std::uint32_t seed, bool comments) : engine_(seed), comments_(comments) {
    unit_ = kUnits[Pick(kUnits.size())];
    eol_ = Pick(2) == 0 ? "\n" : "\r\n";
    inline_ = Pick(4) == 0;
    colon_ = inline_ && Pick(2) == 0 ? ":" : ": ";
    comma_ = inline_ && colon_ == ":" ? "," : ", ";
  }

  std::string File(const Host& host) {
    std::vector<std::string> members;
    const std::size_t count = Pick(4);
    for (std::size_t i = 0; i < count; ++i) {
      members.push_back(Member(std::string(kKeys[Pick(kKeys.size())]), Value(1, 1)));
    }
    if (host.setup.versioned)
      members.insert(members.begin() + Pick(members.size() + 1), Member("version", "1"));
    if (Pick(3) != 0) {
      if (host.setup.events_under_hooks) {
        const std::string events = Container('{', '}', EventMembers(host, 2), 1);
        members.insert(members.begin() + Pick(members.size() + 1), Member("hooks", events));
      } else {
        for (const std::string& event : EventMembers(host, 1)) {
          members.insert(members.begin() + Pick(members.size() + 1), event);
        }
      }
    }
    std::string text = Pick(5) == 0 ? "\xef\xbb\xbf" : "";
    if (comments_ && Pick(2) == 0) text += "// settings" + eol_;
    text += Container('{', '}', members, 0);
    if (Pick(4) != 0) text += eol_;
    return text;
  }

 private:
  std::size_t Pick(std::size_t n) { return n == 0 ? 0 : engine_() % n; }

  std::string Indent(int level) const {
    std::string indent;
    for (int i = 0; i < level; ++i) indent += unit_;
    return indent;
  }

  std::string Member(const std::string& key, const std::string& value) {
    std::string text;
    if (comments_ && Pick(6) == 0) text += "/* note */ ";
    return text + "\"" + key + "\"" + colon_ + value;
  }

  std::string Container(char open, char close, const std::vector<std::string>& items, int level) {
    if (items.empty()) return {open, close};
    std::string text(1, open);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text += inline_ ? comma_ : ",";
      if (comments_ && !inline_ && i > 0 && Pick(5) == 0) text += " // about the next";
      if (!inline_) text += eol_ + Indent(level + 1);
      text += items[i];
    }
    if (!inline_) text += eol_ + Indent(level);
    return text + close;
  }

  std::string Value(int depth, int level) {
    const std::size_t kind = depth >= kMaxValueDepth ? 0 : Pick(4);
    if (kind < 2) return std::string(kScalars[Pick(kScalars.size())]);
    std::vector<std::string> items;
    const std::size_t count = Pick(3);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string value = Value(depth + 1, level + 1);
      // Duplicate keys away from our path stay as they are.
      items.push_back(kind == 2 ? Member(i == 1 ? "k0" : "k" + std::to_string(i), value) : value);
    }
    return kind == 2 ? Container('{', '}', items, level) : Container('[', ']', items, level);
  }

  std::string Hook(const Host& host, int level) {
    const std::string command =
        "\"" + std::string(kOtherCommands[Pick(kOtherCommands.size())]) + "\"";
    std::vector<std::string> members;
    if (host.setup.typed) members.push_back(Member("type", "\"command\""));
    members.push_back(Member(std::string(host.setup.command_member), command));
    return Container('{', '}', members, level);
  }

  std::string Entry(const Host& host, int level) {
    if (host.setup.layout != Layout::kNested) return Hook(host, level);
    std::vector<std::string> hooks;
    const std::size_t count = 1 + Pick(2);
    for (std::size_t i = 0; i < count; ++i) hooks.push_back(Hook(host, level + 2));
    return Container('{', '}',
                     {Member("matcher", Pick(2) == 0 ? "\"Bash\"" : "\"*\""),
                      Member("hooks", Container('[', ']', hooks, level + 1))},
                     level);
  }

  // The members of an events map at `level`: never an empty list or an
  // empty map on our path, since remove takes out what becomes empty
  // through it.
  std::vector<std::string> EventMembers(const Host& host, int level) {
    std::vector<std::string> events;
    if (Pick(2) == 0)
      events.push_back(Member("PostToolUse", Container('[', ']', {Entry(host, level + 1)}, level)));
    if (events.empty() || Pick(2) == 0) {
      std::vector<std::string> entries;
      const std::size_t count = 1 + Pick(2);
      for (std::size_t i = 0; i < count; ++i) entries.push_back(Entry(host, level + 1));
      events.push_back(Member(std::string(host.setup.event), Container('[', ']', entries, level)));
    }
    return events;
  }

  std::mt19937 engine_;
  bool comments_;
  std::string unit_;
  std::string eol_;
  bool inline_ = false;
  std::string colon_;
  std::string comma_;
};

TEST(SetupEditProperty, InstallThenRemoveGivesBackTheSameBytes) {
  for (const Host& host : ostrel::Hosts()) {
    // A script or a plugin is a whole file of ours, not an entry in a file.
    if (host.setup.layout == Layout::kScript || host.setup.layout == Layout::kPlugin) continue;
    for (const bool comments : {false, true}) {
      if (comments && !host.setup.comments) continue;
      for (int i = 0; i < kCases; ++i) {
        FileGenerator generator(kSeed + static_cast<std::uint32_t>(i), comments);
        const std::string text = generator.File(host);
        const auto installed = InstallEntry(text, host, InvocationOf(kCommand));
        ASSERT_EQ(installed.problem, "") << host.id << " case " << i << "\n" << text;
        const auto found = FindEntries(installed.text, host).entries;
        ASSERT_EQ(found.size(), 1U) << host.id << " case " << i << "\n" << installed.text;
        EXPECT_EQ(found[0].command, kCommand);
        EXPECT_EQ(found[0].inactive, "") << installed.text;
        EXPECT_EQ(InstallEntry(installed.text, host, InvocationOf(kCommand)).text, installed.text)
            << host.id << " case " << i;
        EXPECT_EQ(RemoveEntries(installed.text, host).text, text)
            << host.id << " case " << i << "\n"
            << installed.text;
      }
    }
  }
}

}  // namespace
