// SPDX-License-Identifier: Apache-2.0
// The cost of the check for calls that would turn protection off, which the
// hook runs on every call: over the corpus of commands as shell calls (the
// common path, where the names' scan ends it), on calls that are refused, and
// on a large file write that touches no protected file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_corpus.h"
#include "tamper/tamper.h"
#include "tool_call/tool_call.h"

namespace {

constexpr std::int64_t kMiB = 1 << 20;

ostrel::ToolCall ShellCall(const std::string& command) {
  ostrel::ToolCall call;
  call.tool_name = "Bash";
  call.strings = {command};
  call.parsed = true;
  return call;
}

void RunCorpus(benchmark::State& state, const std::vector<std::string>& texts) {
  std::vector<ostrel::ToolCall> calls;
  std::int64_t bytes = 0;
  for (const std::string& text : texts) {
    calls.push_back(ShellCall(text));
    bytes += static_cast<std::int64_t>(text.size());
  }
  std::int64_t refused = 0;
  for (auto _ : state) {
    for (const ostrel::ToolCall& call : calls) {
      const bool off = ostrel::tamper::WouldTurnProtectionOff(call);
      benchmark::DoNotOptimize(off);
      refused += off ? 1 : 0;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["commands"] = static_cast<double>(calls.size());
  state.counters["refused"] =
      benchmark::Counter(static_cast<double>(refused), benchmark::Counter::kAvgIterations);
}

void BM_TamperGeneratedCorpus(benchmark::State& state) {
  RunCorpus(state, ostrel::bench::GeneratedCorpus());
}
BENCHMARK(BM_TamperGeneratedCorpus);

void RunCall(benchmark::State& state, const ostrel::ToolCall& call) {
  for (auto _ : state) benchmark::DoNotOptimize(ostrel::tamper::WouldTurnProtectionOff(call));
}

// A corpus-like command that names a host's program without a bypass: read
// as a script.
void BM_TamperHostProgramAllowed(benchmark::State& state) {
  RunCall(state, ShellCall("cd /repo && npm ci && codex exec 'run the tests' | tee out.log"));
}
BENCHMARK(BM_TamperHostProgramAllowed);

void BM_TamperRefusedShell(benchmark::State& state) {
  RunCall(state, ShellCall("cd /repo && QWEN_CODE_SIMPLE=1 qwen -p 'fix the build'"));
}
BENCHMARK(BM_TamperRefusedShell);

ostrel::ToolCall ReadEvent(const std::string& tool, const nlohmann::json& input) {
  return ostrel::ParseToolCall(nlohmann::json{{"tool_name", tool}, {"tool_input", input}}.dump());
}

void BM_TamperRefusedEdit(benchmark::State& state) {
  RunCall(state, ReadEvent("Edit", {{"file_path", "/home/u/.claude/settings.json"},
                                    {"old_string", "\"disableAllHooks\": false"},
                                    {"new_string", "\"disableAllHooks\": true"}}));
}
BENCHMARK(BM_TamperRefusedEdit);

// A write of a large source file: only its path is read.
void BM_TamperLargeWrite(benchmark::State& state) {
  const std::string content(static_cast<std::size_t>(state.range(0)), 'x');
  RunCall(state, ReadEvent("Write", {{"file_path", "/repo/src/big.cpp"}, {"content", content}}));
}
BENCHMARK(BM_TamperLargeWrite)->Arg(kMiB);

// A large command that names nothing of the protection: the scan alone.
void BM_TamperLargeCommand(benchmark::State& state) {
  std::string command;
  while (command.size() < static_cast<std::size_t>(state.range(0))) {
    command += "make -C build test && echo done; ";
  }
  const ostrel::ToolCall call = ShellCall(command);
  RunCall(state, call);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(command.size()));
}
BENCHMARK(BM_TamperLargeCommand)->Arg(kMiB);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ostrel::bench::RegisterGivenCorpus("BM_TamperGivenCorpus", RunCorpus);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
