// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_BENCHMARKS_COMMAND_CORPUS_H_
#define OSTREL_BENCHMARKS_COMMAND_CORPUS_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::bench {

// `count` made-up commands of the kinds an AI agent runs or reads: install
// one-liners, Dockerfile RUN instructions, CI steps, README code blocks, shell
// scripts, code calling the web, and commands without an address. The same
// `seed` gives the same commands on every platform.
std::vector<std::string> GenerateCommands(std::size_t count, std::uint64_t seed);

// The "text" member of every line of a JSON-lines file; empty when the file
// cannot be read.
std::vector<std::string> LoadJsonLinesTexts(const std::string& path);

// The commands the benchmarks share: GenerateCommands with their count and
// seed, made once.
const std::vector<std::string>& GeneratedCorpus();

// The texts of the JSON-lines corpus named by OSTREL_BENCH_CORPUS, read once;
// empty when it is not set, or when it gives none, which a line on standard
// error then says.
const std::vector<std::string>& GivenCorpus();

// A benchmark's body over a corpus of texts.
using CorpusRun = void (*)(benchmark::State& state, const std::vector<std::string>& texts);

// Registers the benchmark `name`, which runs `run` over GivenCorpus(), when
// that gives any texts.
void RegisterGivenCorpus(const char* name, CorpusRun run);

}  // namespace ostrel::bench

#endif  // OSTREL_BENCHMARKS_COMMAND_CORPUS_H_
