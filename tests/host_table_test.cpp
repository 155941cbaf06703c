// SPDX-License-Identifier: Apache-2.0
// Every host of the host table is documented and tested where the project
// keeps such things: a section of docs/hosts.md, a row and an install line in
// docs/setup.md, its id in both man pages and in README.md's host lists, its
// folder in the real-host tests (unless its entry says why it has none) and a
// sample event in examples/ that the hook reads under its rules. A host added
// to the table without them fails here.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_text.h"
#include "host/host.h"
#include "tool_call/tool_call.h"

namespace {

namespace fs = std::filesystem;

using ostrel::Host;
using ostrel::Hosts;
using ostrel::testing::FileText;

const fs::path kSource = OSTREL_SOURCE_DIR;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream text(FileText(file));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The first word after the macro of each ".B" or ".BR" line of a man page's
// source, from the line after `start` to the next line that begins with
// `end`; with `after_tp`, only those right after a ".TP" (the tags of a list).
std::set<std::string> BoldWords(const fs::path& page, std::string_view start, std::string_view end,
                                bool after_tp) {
  std::set<std::string> words;
  const std::vector<std::string> lines = Lines(page);
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!inside) {
      inside = line == start;
      continue;
    }
    if (line.starts_with(end)) break;
    if (after_tp && (i == 0 || lines[i - 1] != ".TP")) continue;
    std::istringstream parts(line);
    std::string macro;
    std::string word;
    if (parts >> macro >> word && (macro == ".B" || macro == ".BR")) words.insert(word);
  }
  return words;
}

// The alternatives in each "<a|b|...>" that follows `prefix` in README.md.
std::set<std::string> ReadmeAlternatives(std::string_view prefix) {
  const std::string text = FileText(kSource / "README.md");
  std::set<std::string> ids;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    const std::size_t open = at + prefix.size();
    const std::size_t close = text.find('>', open);
    if (text.compare(open, 1, "<") != 0 || close == std::string::npos) continue;
    std::istringstream list(text.substr(open + 1, close - open - 1));
    for (std::string id; std::getline(list, id, '|');) ids.insert(id);
  }
  return ids;
}

bool AnyLine(const fs::path& file, const auto& matches) {
  for (const std::string& line : Lines(file)) {
    if (matches(line)) return true;
  }
  return false;
}

TEST(HostTable, EveryHostIsDocumented) {
  const std::set<std::string> readme_hosts = ReadmeAlternatives("qz-ostrel-setup install --host ");
  const std::set<std::string> readme_agents = ReadmeAlternatives("qz-ostrel-hook --agent ");
  const std::set<std::string> hook_page_ids =
      BoldWords(kSource / "docs/qz-ostrel-hook.1", ".SH HOST IDS", ".SH", true);
  const std::set<std::string> setup_page_hosts =
      BoldWords(kSource / "docs/qz-ostrel-setup.1", R"(.BI \-\-host " host")", ".TP", false);
  ASSERT_FALSE(Hosts().empty());
  for (const Host& host : Hosts()) {
    const std::string id(host.id);
    SCOPED_TRACE(id);
    EXPECT_TRUE(AnyLine(kSource / "docs/hosts.md",
                        [&](const std::string& line) {
                          return line.starts_with("## ") &&
                                 line.find("(`--agent " + id + "`") != std::string::npos;
                        }))
        << "no section \"## ... (`--agent " << id << "`...)\" in docs/hosts.md";
    EXPECT_TRUE(AnyLine(kSource / "docs/setup.md",
                        [&](const std::string& line) {
                          return line.starts_with('|') &&
                                 line.find("| `" + id + "` |") != std::string::npos;
                        }))
        << "no row for " << id << " in docs/setup.md";
    EXPECT_TRUE(
        AnyLine(kSource / "docs/setup.md",
                [&](const std::string& line) {
                  std::istringstream words(line);
                  std::vector<std::string> parts{std::istream_iterator<std::string>(words), {}};
                  return parts.size() > 3 && parts[0] == "qz-ostrel-setup" &&
                         parts[1] == "install" && parts[2] == "--host" && parts[3] == id;
                }))
        << "no \"qz-ostrel-setup install --host " << id << "\" line in docs/setup.md";
    EXPECT_EQ(hook_page_ids.count(id), 1u) << "not under HOST IDS in docs/qz-ostrel-hook.1";
    EXPECT_EQ(setup_page_hosts.count(id), 1u) << "not under --host in docs/qz-ostrel-setup.1";
    EXPECT_EQ(readme_hosts.count(id), 1u) << "not in README.md's --host list";
    EXPECT_EQ(readme_agents.count(id), 1u) << "not in README.md's --agent list";
  }
}

// A host is run by the real-host tests, in tests/hosts/<id>/, unless its entry
// says why not.
TEST(HostTable, EveryHostIsInTheRealHostTestsOrSaysWhyNot) {
  for (const Host& host : Hosts()) {
    const fs::path driver = kSource / "tests/hosts" / host.id / "host.mjs";
    EXPECT_EQ(fs::exists(driver), host.not_in_tier.empty())
        << host.id << ": " << (host.not_in_tier.empty() ? "no " : "") << driver;
  }
}

// Each host has sample events in examples/<id>/, which the hook reads as
// events under the host's rules.
TEST(HostTable, EveryHostHasSampleEventsTheHookReads) {
  for (const Host& host : Hosts()) {
    const fs::path folder = kSource / "examples" / host.id;
    std::size_t events = 0;
    if (fs::is_directory(folder)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        ++events;
        EXPECT_TRUE(ostrel::ParseToolCall(FileText(entry.path()), host.hook.event_shape).parsed)
            << entry.path();
      }
    }
    EXPECT_GT(events, 0u) << "no sample event (*.json) in " << folder;
  }
}

}  // namespace
