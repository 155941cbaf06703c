// SPDX-License-Identifier: Apache-2.0
// Throughput of URL extraction over a corpus of commands, typical commands
// and adversarial strings. Each adversarial case runs at two sizes so that the
// growth with the input can be read off the figures.
//
// The corpus is generated (see command_corpus.h), so every clone measures the
// same commands. A second corpus, JSON lines with a "text" member each, is
// measured as well when the environment variable OSTREL_BENCH_CORPUS names it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "command_corpus.h"
#include "url/extract_urls.h"

namespace {

constexpr std::size_t kLimit = 101;
constexpr std::int64_t kMiB = 1 << 20;

// Calls ExtractUrls once for each text, as the hook does for each command.
void RunCorpus(benchmark::State& state, const std::vector<std::string>& texts) {
  std::int64_t bytes = 0;
  for (const std::string& text : texts) bytes += static_cast<std::int64_t>(text.size());
  std::vector<std::vector<std::string>> calls;
  calls.reserve(texts.size());
  for (const std::string& text : texts) calls.push_back({text});
  for (auto _ : state) {
    for (const auto& strings : calls)
      benchmark::DoNotOptimize(ostrel::ExtractUrls(strings, kLimit));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["commands"] = static_cast<double>(texts.size());
  state.counters["corpus_bytes"] = static_cast<double>(bytes);
}

void BM_GeneratedCorpus(benchmark::State& state) {
  const std::vector<std::string>& texts = ostrel::bench::GeneratedCorpus();
  RunCorpus(state, texts);
}
BENCHMARK(BM_GeneratedCorpus);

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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ostrel::bench::RegisterGivenCorpus("BM_GivenCorpus", RunCorpus);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
