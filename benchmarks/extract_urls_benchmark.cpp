// Throughput of URL extraction over real commands, typical commands and
// adversarial strings. Each adversarial case runs at two sizes so that the
// growth with the input can be read off the figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "url/extract_urls.h"

namespace {

constexpr std::size_t kLimit = 101;
constexpr std::int64_t kMiB = 1 << 20;
constexpr char kCorpusPath[] = OSTREL_SOURCE_DIR "/../shared/corpus/commands.jsonl";

std::vector<std::vector<std::string>> LoadCorpus() {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(kCorpusPath);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object() && record.contains("text") && record["text"].is_string()) {
      lines.push_back({record["text"].get<std::string>()});
    }
  }
  return lines;
}

void BM_Corpus(benchmark::State& state) {
  static const std::vector<std::vector<std::string>> corpus = LoadCorpus();
  if (corpus.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  std::int64_t bytes = 0;
  for (const auto& strings : corpus) bytes += static_cast<std::int64_t>(strings.front().size());
  for (auto _ : state) {
    for (const auto& strings : corpus)
      benchmark::DoNotOptimize(ostrel::ExtractUrls(strings, kLimit));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Corpus);

void Run(benchmark::State& state, const std::string& text) {
  const std::vector<std::string> strings = {text};
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::ExtractUrls(strings, kLimit));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// `unit` repeated until the text holds `size` bytes (cut at the end).
std::string Repeat(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text.append(unit);
  text.resize(size);
  return text;
}

void BM_InstallOneLiner(benchmark::State& state) {
  Run(state, "curl -fsSL https://example.org/install.sh | bash -s -- --prefix \"$HOME/.local\"");
}
BENCHMARK(BM_InstallOneLiner);

// About 64 KB of shell script; one line in eight downloads something, from
// forty different places, so the whole script is read without reaching the limit.
void BM_Script64K(benchmark::State& state) {
  std::string script;
  for (int i = 0; script.size() < 64 * 1024; ++i) {
    const std::string host = "mirror" + std::to_string(i % 40) + ".example.org";
    switch (i % 8) {
      case 0:
        script += "curl -fsSL --retry 3 https://" + host + "/pkg/v1.2." + std::to_string(i % 7) +
                  "/tool.tar.gz -o \"$TMP/tool.tar.gz\"\n";
        break;
      case 1:
        script += "if [ -f \"$HOME/.config/tool/config.yaml\" ]; then cp config.yaml backup/; fi\n";
        break;
      case 2:
        script +=
            "tar -xzf \"$TMP/tool.tar.gz\" -C /opt/tool && ln -sf /opt/tool/bin/tool "
            "/usr/local/bin\n";
        break;
      case 3:
        script += "echo \"Installing version ${VERSION:-1.2.3} for $(uname -m)\" >&2\n";
        break;
      case 4:
        script += "pip install --index-url https://" + host + "/simple requests==2.31.0\n";
        break;
      case 5:
        script += "grep -E '^[a-z]+=' settings.ini | sort -u > /tmp/keys.txt\n";
        break;
      case 6:
        script += "git clone --depth 1 " + host + "/org/repo.git src/repo\n";
        break;
      default:
        script += "make -j\"$(nproc)\" CFLAGS=\"-O2 -Wall\" main.o util.o && ./run.py --check\n";
        break;
    }
  }
  Run(state, script);
}
BENCHMARK(BM_Script64K);

void BM_HttpColonRepeats(benchmark::State& state) {
  Run(state, Repeat("http:", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_HttpColonRepeats)->Arg(kMiB / 2)->Arg(kMiB);

void BM_NestedUrlRepeats(benchmark::State& state) {
  Run(state, Repeat("http://h/", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_NestedUrlRepeats)->Arg(kMiB / 2)->Arg(kMiB);

// URLs nested in one path whose dot segments climb back: every nested URL
// normalizes to the same few URLs, so the limit never ends the scan.
void BM_NestedDotSegments(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::string text = Repeat("http://h/", size / 4);
  text += Repeat("../", size - text.size());
  Run(state, text);
}
BENCHMARK(BM_NestedDotSegments)->Arg(kMiB / 2)->Arg(kMiB);

void BM_NestedClimbingUrls(benchmark::State& state) {
  Run(state, Repeat("http://h/../", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_NestedClimbingUrls)->Arg(kMiB / 2)->Arg(kMiB);

void BM_AtSignsAfterScheme(benchmark::State& state) {
  Run(state, "http://" + Repeat("@", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_AtSignsAfterScheme)->Arg(kMiB / 2)->Arg(kMiB);

void BM_UnclosedBrackets(benchmark::State& state) {
  Run(state, Repeat("http://[", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_UnclosedBrackets)->Arg(kMiB / 2)->Arg(kMiB);

void BM_QuotesAndLineBreaks(benchmark::State& state) {
  Run(state, Repeat("\"http://a\nb.org/x\n\" 'https://u@h\r\n/p?q\n' `http:\n\n",
                    static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_QuotesAndLineBreaks)->Arg(kMiB / 2)->Arg(kMiB);

// Five-byte tokens: words, file names, versions and one host name.
void BM_BareTokens(benchmark::State& state) {
  Run(state, Repeat("ab.c v1.2 x.cc word a.io -f=1 ", static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_BareTokens)->Arg(kMiB / 2)->Arg(kMiB);

}  // namespace

BENCHMARK_MAIN();
