// SPDX-License-Identifier: Apache-2.0
// corpus_gain: what the shell-word pass adds over a corpus of commands. Reads
// a JSON-lines file whose records have a "text" member (and optionally a
// "kind"), runs ExtractWrittenUrls and ExtractUrls on each text as the hook
// does, and prints how many commands gain URLs, how many of the gained URLs
// have a host that none of the command's written URLs has, and each such
// host, sorted, with the first command that gave it, the URL, the word it
// came from and the command's line where that word was most likely made, so
// that every new host can be explained.
//
// Usage: corpus_gain [--skip-kind PREFIX]... FILE
// Records whose "kind" starts with a skipped prefix are not counted (to keep
// to shell commands, skip the kinds of code in other languages).
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/extract_urls.h"
#include "url/normalize.h"

namespace {

constexpr std::size_t kLimit = 101;
// The bytes of a command that its example line shows.
constexpr std::size_t kExampleBytes = 160;
constexpr std::string_view kSkipKindOption = "--skip-kind";
constexpr char kUsage[] = "usage: corpus_gain [--skip-kind PREFIX]... FILE\n";

struct Options {
  std::vector<std::string> skipped_kinds;
  std::string path;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == kSkipKindOption && i + 1 < argc) {
      options.skipped_kinds.emplace_back(argv[++i]);
    } else if (options.path.empty() && !argument.starts_with("-")) {
      options.path = argument;
    } else {
      return false;
    }
  }
  return !options.path.empty();
}

bool Skipped(const Options& options, std::string_view kind) {
  for (const std::string& prefix : options.skipped_kinds) {
    if (kind.starts_with(prefix)) return true;
  }
  return false;
}

// The texts of the records that are not skipped; false when the file cannot
// be read.
bool ReadTexts(const Options& options, std::vector<std::string>& texts) {
  std::ifstream in(options.path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_object() || !record.contains("text") || !record["text"].is_string()) continue;
    const std::string kind = record.value("kind", std::string());
    if (Skipped(options, kind)) continue;
    texts.push_back(record["text"].get<std::string>());
  }
  return true;
}

// The first command that gave a new host, with the URL and the word.
struct Example {
  std::string url;
  std::string word;
  std::string command;
};

struct Tally {
  std::size_t commands = 0;
  std::size_t gaining_commands = 0;
  std::size_t gained_urls = 0;
  std::size_t new_host_urls = 0;
  std::map<std::string, Example, std::less<>> new_hosts;
};

void Count(const std::string& text, Tally& tally) {
  ++tally.commands;
  const std::vector<ostrel::ExtractedUrl> urls = ostrel::ExtractUrlsTraced({text}, kLimit);
  std::set<std::string_view, std::less<>> written_hosts;
  std::size_t gained = 0;
  for (const ostrel::ExtractedUrl& entry : urls) {
    const std::string_view host = ostrel::HostOfNormalizedUrl(entry.url);
    if (!entry.derived) {
      written_hosts.insert(host);
      continue;
    }
    ++gained;
    if (written_hosts.contains(host)) continue;
    ++tally.new_host_urls;
    tally.new_hosts.try_emplace(std::string(host), Example{entry.url, entry.word, text});
  }
  tally.gained_urls += gained;
  if (gained > 0) ++tally.gaining_commands;
}

// Where `text` holds the longest start (or, with `from_end`, the longest end)
// of `word`: the search for n bytes of it succeeds for every fewer, so the
// longest is found by bisection. Returns its length and its place.
std::pair<std::size_t, std::size_t> LongestHeldPart(std::string_view text, std::string_view word,
                                                    bool from_end) {
  std::size_t low = 0;
  std::size_t high = word.size();
  std::size_t place = 0;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    const std::string_view part =
        from_end ? word.substr(word.size() - middle) : word.substr(0, middle);
    const std::size_t at = text.find(part);
    if (at == std::string_view::npos) {
      high = middle - 1;
    } else {
      low = middle;
      place = at;
    }
  }
  return {low, place};
}

// The line of `text` that holds the longest start or end of `word`: where
// the word was most likely made.
std::string_view LineNearWord(std::string_view text, std::string_view word) {
  const auto start = LongestHeldPart(text, word, false);
  const auto end = LongestHeldPart(text, word, true);
  const std::size_t found = start.first >= end.first ? start.second : end.second;
  const std::size_t newline = text.rfind('\n', found);
  const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
  return text.substr(begin, text.find('\n', found) - begin);
}

// A string as a JSON string, cut to `bytes` bytes first; bytes that are not
// UTF-8 (a cut character) are replaced.
std::string Quoted(std::string_view text, std::size_t bytes) {
  const bool cut = text.size() > bytes;
  const std::string shown = nlohmann::json(std::string(text.substr(0, bytes)))
                                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return cut ? shown + "..." : shown;
}

void Print(const Tally& tally) {
  std::printf("commands: %zu\n", tally.commands);
  std::printf("commands gaining URLs: %zu\n", tally.gaining_commands);
  std::printf("gained URLs: %zu\n", tally.gained_urls);
  std::printf("gained URLs with a host no written URL of the command has: %zu\n",
              tally.new_host_urls);
  std::printf("new hosts: %zu\n", tally.new_hosts.size());
  for (const auto& [host, example] : tally.new_hosts) {
    std::printf("%s\n  url: %s\n  word: %s\n  near: %s\n  command: %s\n", host.c_str(),
                example.url.c_str(), Quoted(example.word, kExampleBytes).c_str(),
                Quoted(LineNearWord(example.command, example.word), kExampleBytes).c_str(),
                Quoted(example.command, kExampleBytes).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << kUsage;
    return 2;
  }
  std::vector<std::string> texts;
  if (!ReadTexts(options, texts)) {
    std::cerr << "corpus_gain: cannot read " << options.path << "\n";
    return 1;
  }
  Tally tally;
  for (const std::string& text : texts) Count(text, tally);
  Print(tally);
  return 0;
}
