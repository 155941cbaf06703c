// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-hook: run by an AI agent host before each tool call. Reads the
// host's event on standard input, asks the local protection agent about every
// web address the call would reach, and writes a deny decision in the host's
// shape, or nothing. Fails open and exits 0 on every path.

// Any C library header tells which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <array>
#include <csignal>
#include <cstddef>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/check.h"
#include "check/messages.h"
#include "cmdline/arguments.h"
#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "hook_client/fail_open.h"
#include "hook_client/socket_agent.h"
#include "host/host.h"
#include "protocol/request.h"
#include "tamper/tamper.h"
#include "tool_call/tool_call.h"
#include "url/extract_urls.h"

namespace ostrel {
namespace {

constexpr std::size_t kReadChunkBytes = 65536;

// What -h and --help print after the usage line.
constexpr std::string_view kHelp = R"(
Run by an agent host before each tool call: reads the host's event on standard
input and asks the protection agent about every web address the call reaches.

  --agent <id>                the host's id: claude, cursor, copilot, gemini,
                              cline, or any other id for a generic host
  --endpoint <socket-path>    the protection agent's Unix-domain socket
  --endpoint-hex <hex of it>  the same path in hex, for awkward bytes
  -h, --help                  print this help
  --version                   print the version and the platform

Writes a deny decision on standard output, or nothing. Exit status: always 0.
)";

// The decision in the host's shape, without a newline.
void WriteDenyDecision(const HookRules& host, std::string_view message) {
  const std::string text = host.deny_decision(message);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.flush();
}

void CheckToolCall(const cmdline::Arguments& arguments, const HookRules& host,
                   const ToolCall& call) {
  SocketAgent agent(*arguments.endpoint);
  UrlExtraction found = ExtractToolCallUrls(call.strings, protocol::kUrlsToFind);
  const check::Answer answer = check::Check(arguments.agent, call.tool_name,
                                            UrlsOf(std::move(found.urls)), agent, found.read_whole);
  if (!answer.line_before.empty()) WriteErrorLine(answer.line_before);
  if (!answer.deny_message.empty()) WriteDenyDecision(host, answer.deny_message);
  if (!answer.line_after.empty()) WriteErrorLine(answer.line_after);
}

// All of standard input, byte for byte, read through std::cin's buffer.
std::string ReadStandardInput() {
  std::string text;
  std::array<char, kReadChunkBytes> chunk;
  std::streambuf* input = std::cin.rdbuf();
  for (;;) {
    const std::streamsize got = input->sgetn(chunk.data(), chunk.size());
    if (got <= 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return text;
}

int Run(int argc, char** argv) {
  const std::span<char* const> args = cmdline::WordsAfterName(argc, argv);
  if (cmdline::AsksForVersion(args)) {
    std::cout << cmdline::VersionLine(cmdline::kHookProgram, true) << std::flush;
    return 0;
  }
  if (args.size() == 1 && cmdline::IsHelpWord(args[0])) {
    std::cout << cmdline::UsageLine(cmdline::kHookSynopsis) << kHelp << std::flush;
    return 0;
  }
  const cmdline::Arguments arguments = cmdline::ParseCommandLine(argc, argv);
  if (!cmdline::IsComplete(arguments)) {
    WriteErrorLine(cmdline::UsageLine(cmdline::kHookSynopsis));
    return 0;
  }

  // The event text is released once read: the tool call holds what is needed.
  const HookRules& host = HookRulesFor(arguments.agent);
  const ToolCall call = ParseToolCall(ReadStandardInput(), host.event_shape);
  if (!call.parsed) {
    ReportFailOpen(check::kPayloadStage, check::kUnreadableEventDetail);
    return 0;
  }
  if (LeftToAnotherHost(host, call)) return 0;
  // A call that would switch the protection off is refused here, for every
  // tool: only the user may make that change.
  if (tamper::WouldTurnProtectionOff(call)) {
    WriteDenyDecision(host, check::kTamperMessage);
    WriteErrorLine(check::ErrorLine(check::kTamperText));
    return 0;
  }
  if (!ShouldInspect(host, call)) return 0;
  CheckToolCall(arguments, host, call);
  return 0;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
  // A closed standard output or error must make writes fail, not end the
  // process: the exit status stays 0.
  std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
  // Large blocks (the event text and the strings read from it) come straight
  // from the system and go back to it when freed. By default glibc raises this
  // threshold after the first large free and then keeps freed memory, so a
  // large event would cost its copies' sizes added up instead of the largest.
  constexpr int kMmapThresholdBytes = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
#endif
  try {
    return ostrel::Run(argc, argv);
  } catch (const std::exception& e) {
    try {
      ostrel::ReportFailOpen(ostrel::check::kClientStage, e.what());
    } catch (...) {  // no memory left even for the line: stay silent
    }
  } catch (...) {
    try {
      ostrel::ReportFailOpen(ostrel::check::kClientStage, ostrel::check::kUnknownErrorDetail);
    } catch (...) {
    }
  }
  return 0;
}
