// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-urls: shows what qz-ostrel-hook would do with one hook event,
// without connecting to anything. It reads the event on standard input and
// prints whether the call is inspected, the strings searched, the URLs found,
// the exact request line the hook would send and the decision that follows.
// A URL found only in a word that the shell makes of a string (quotes
// removed, the script's own values substituted, inner scripts read) is shown
// with that word.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/messages.h"
#include "cmdline/arguments.h"
#include "cmdline/options.h"
#include "cmdline/usage.h"
#include "host/host.h"
#include "protocol/request.h"
#include "tamper/tamper.h"
#include "text/ascii.h"
#include "tool_call/tool_call.h"
#include "url/extract_urls.h"

namespace ostrel {
namespace {

struct NamedEscape {
  char byte;
  std::string_view text;
};

constexpr std::array<NamedEscape, 5> kNamedEscapes = {{
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
    {'"', "\\\""},
    {'\\', "\\\\"},
}};

// The text in double quotes, with quotes, backslashes and control bytes
// escaped so that every byte is visible on one line.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    bool named = false;
    for (const NamedEscape& escape : kNamedEscapes) {
      if (escape.byte == c) {
        out += escape.text;
        named = true;
        break;
      }
    }
    if (named) continue;
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      ascii::AppendHexByte(out, c);
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

// What a reply leads to, in words: `object` is how the call is named.
std::string Effect(const check::Answer& answer, std::string_view object) {
  std::string text = answer.deny_message.empty() ? "allows " : "refuses ";
  text += object;
  if (answer.deny_message == check::kBlockedMessage) text += " with the blocked message";
  if (answer.deny_message == check::kTooManyUrlsMessage) text += " with the too-many message";
  return text;
}

// A reply from the agent with this verdict.
check::AgentReply ReplyWith(protocol::Verdict verdict) {
  check::AgentReply reply;
  reply.response.emplace().verdict = verdict;
  return reply;
}

// What the hook does with the agent's reply to `request`, told from the
// check's own answers to a "deny" verdict, an "allow" verdict and no reply.
std::string DescribeAnswers(const protocol::Request& request) {
  const check::Answer on_deny = check::WhatToAnswer(request, ReplyWith(protocol::Verdict::kDeny));
  const check::Answer on_allow = check::WhatToAnswer(request, ReplyWith(protocol::Verdict::kAllow));
  const check::Answer on_none = check::WhatToAnswer(request, check::AgentReply{});
  const bool none_as_allow = on_none.deny_message == on_allow.deny_message;
  // The too-many case's heading already holds a semicolon.
  std::string text =
      request.more ? "too many URLs: the agent gets the request above; " : "ask the agent: ";
  text += "a \"deny\" reply " + Effect(on_deny, "the call");
  text += request.more ? ", " : "; ";
  text += none_as_allow ? "any other reply, or none, " : "any other reply ";
  text += Effect(on_allow, "it");
  if (!none_as_allow) text += ", no reply " + Effect(on_none, "it");
  return text;
}

std::string_view YesNo(bool value) { return value ? "yes" : "no"; }

// "<label>: <count>" heading a list of items.
void PrintCount(std::string_view label, std::size_t count, std::string& out) {
  out += label;
  out += ": ";
  out += std::to_string(count);
  out += '\n';
}

// One item of a list, quoted, on a line of its own.
void PrintItem(std::string_view item, std::string& out) {
  out += "  ";
  out += Quoted(item);
  out += '\n';
}

void PrintList(std::string_view label, const std::vector<std::string>& items, std::string& out) {
  PrintCount(label, items.size(), out);
  for (const std::string& item : items) PrintItem(item, out);
}

// The line under a URL found only in a shell's word: this label, then the
// word, then what made it from literal text (filters, curl's globbing), if
// anything did.
constexpr std::string_view kDerivedWordLabel = "from the shell's word ";
constexpr std::string_view kDecodedLabel = " through ";
constexpr std::string_view kDerivedWordIndent = "    ";

// The URLs, one a line; one found only in a shell's word is followed by a
// line that shows that word.
void PrintUrls(const std::vector<ExtractedUrl>& found, std::string& out) {
  PrintCount("urls", found.size(), out);
  for (const ExtractedUrl& url : found) {
    PrintItem(url.url, out);
    if (!url.derived) continue;
    out += kDerivedWordIndent;
    out += kDerivedWordLabel;
    out += Quoted(url.word);
    if (!url.via.empty()) {
      out += kDecodedLabel;
      out += Quoted(url.via);
    }
    out += '\n';
  }
}

// What the hook does with a call, and the request line it sends, if any.
struct Outcome {
  std::string decision;
  std::optional<std::string> request_line;
};

// The hook asks only about inspected calls with at least one URL, and
// never about one that would turn protection off.
Outcome Decide(std::string_view agent, const ToolCall& call, bool inspected, bool tampers,
               const std::vector<std::string>& urls, bool read_whole) {
  if (!call.parsed) {
    return {"unreadable event: the hook writes its \"" + std::string(check::kPayloadStage) +
                "\" line on standard error and allows the call",
            std::nullopt};
  }
  if (tampers) {
    return {
        "turns protection off: the hook refuses the call with the tamper message without "
        "contacting the agent",
        std::nullopt};
  }
  if (!inspected) return {"not inspected: the hook allows the call without a word", std::nullopt};
  const std::optional<protocol::Request> request =
      check::WhatToAsk(agent, call.tool_name, urls, read_whole);
  if (!request && !read_whole) {
    return {"not read whole: the shell's words of a string are more than the hook reads; it " +
                Effect(check::TooManyUrls(), "the call") + " without contacting the agent",
            std::nullopt};
  }
  if (!request) {
    return {"nothing to ask: no URL, the hook allows the call without contacting the agent",
            std::nullopt};
  }
  return {DescribeAnswers(*request), protocol::SerializeRequest(*request)};
}

std::string Report(const cmdline::Arguments& arguments, std::string_view event) {
  std::string out;
  out += "agent: " + Quoted(arguments.agent) + '\n';
  // Ids are compared exactly: a misspelt id falls to the generic host.
  const HookRules& host = HookRulesFor(arguments.agent);
  out += "host: ";
  out += HasRulesOfItsOwn(arguments.agent) ? "known" : "generic";
  out += '\n';
  const bool endpoint_usable = !arguments.endpoint || !arguments.endpoint->empty();
  if (arguments.endpoint) {
    out += "endpoint: ";
    out += endpoint_usable ? Quoted(*arguments.endpoint) : "(empty or not valid hex)";
    out += " (not contacted)\n";
  }

  const ToolCall call = ParseToolCall(event, host.event_shape);
  out += "parsed: ";
  out += YesNo(call.parsed);
  out += '\n';
  out += "tool: " + Quoted(call.tool_name) + '\n';
  const bool inspected = call.parsed && ShouldInspect(host, call);
  out += "inspected: ";
  out += YesNo(inspected);
  out += '\n';
  const bool tampers =
      call.parsed && !LeftToAnotherHost(host, call) && tamper::WouldTurnProtectionOff(call);
  out += "tamper: ";
  out += YesNo(tampers);
  out += '\n';
  PrintList("strings", call.strings, out);

  // The hook's own extraction: the URLs, where each came from, and the request.
  const UrlExtraction found = ExtractToolCallUrls(call.strings, protocol::kUrlsToFind);
  PrintUrls(found.urls, out);

  const Outcome outcome =
      Decide(arguments.agent, call, inspected, tampers, UrlsOf(found.urls), found.read_whole);
  out += "request: ";
  out += outcome.request_line ? *outcome.request_line : "(none)";
  out += '\n';

  out += "decision: ";
  out += outcome.decision;
  out += '\n';
  if (!endpoint_usable) {
    out +=
        "note: with this endpoint the hook prints its usage line and allows every call "
        "unexamined\n";
  }
  return out;
}

// The exit status of a command line without the host id.
constexpr int kExitUsage = 2;

// What the tool does, its options and its output, after the usage line; the
// label of the shell's word goes between the two parts.
constexpr std::string_view kHelpBeforeLabel = R"(
Shows what qz-ostrel-hook would do with one hook event, without connecting to
anything: it reads the event on standard input exactly as the hook does and
prints what the hook would search, find, send and decide.

Options (name and value pairs, as on the hook's command line, which can be
reused with only the program's name changed):
  --agent <id>                the host id given to the hook: claude, cursor,
                              copilot, gemini, cline, or any other id for a
                              generic host; required
  --endpoint <socket-path>    the protection agent's socket, shown but never
  --endpoint-hex <hex of it>  contacted (the last endpoint option given wins)
  -h, --help                  print this help and exit
  --version                   print the version and exit

Output, one "name: value" line each, in this order; texts are in double quotes
with control bytes, quotes and backslashes escaped:
  agent      the id given
  host       known for an id with rules of its own, else generic
  endpoint   the socket path, only when one is given
  parsed     whether the event could be read
  tool       the tool's name
  inspected  whether the hook inspects this call for this host
  tamper     whether the call would turn the agent's protection off, which
             the hook refuses itself, of any tool, without asking the agent
  strings    how many texts are searched, then one a line
  urls       how many URLs are found, then one a line, as the hook sends them;
             a URL found not in the text as written but only in a word the
             shell makes of it (quotes removed, values the command sets itself
             substituted, scripts inside it read) has that word on a line
             under it:
               )";
constexpr std::string_view kHelpAfterLabel = R"("<word>"
  request    the line the hook would send to the agent, or (none)
  decision   what the hook does with each reply, or why it asks nothing
  note       only for an empty or invalid endpoint: the hook itself would
             print its usage line and allow every call unexamined

Exit status: 0, or 2 when the command line has no --agent (the hook itself
exits 0 even then).
)";

// Whether a name of the command line, read in pairs as the hook reads it,
// asks for help.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; i += 2) {
    if (cmdline::IsHelpWord(argv[i])) return true;
  }
  return false;
}

int Run(int argc, char** argv) {
  if (cmdline::AsksForVersion(cmdline::WordsAfterName(argc, argv))) {
    std::cout << cmdline::VersionLine(cmdline::kDryRunProgram) << std::flush;
    return 0;
  }
  if (AsksForHelp(argc, argv)) {
    std::cout << cmdline::UsageLine(cmdline::kDryRunSynopsis) << kHelpBeforeLabel
              << kDerivedWordLabel << kHelpAfterLabel << std::flush;
    return 0;
  }
  // The hook's own command line is accepted unchanged; only the id is needed.
  const cmdline::Arguments arguments = cmdline::ParseCommandLine(argc, argv);
  if (arguments.agent.empty()) {
    std::cerr << cmdline::UsageLine(cmdline::kDryRunSynopsis);
    return kExitUsage;
  }
  const std::string event{std::istreambuf_iterator<char>(std::cin.rdbuf()),
                          std::istreambuf_iterator<char>()};
  std::cout << Report(arguments, event) << std::flush;
  return 0;
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
  try {
    return ostrel::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "qz-ostrel-urls: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "qz-ostrel-urls: unknown error\n";
  }
  return 0;
}
