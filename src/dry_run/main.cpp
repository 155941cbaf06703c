// SPDX-License-Identifier: Apache-2.0
// qz-ostrel-urls: shows what qz-ostrel-hook would do with one hook event,
// without connecting to anything. It reads the event on standard input and
// prints whether the call is inspected, the strings searched, the URLs found,
// the exact request line the hook would send and the decision that follows.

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

void PrintList(std::string_view label, const std::vector<std::string>& items, std::string& out) {
  out += label;
  out += ": ";
  out += std::to_string(items.size());
  out += '\n';
  for (const std::string& item : items) {
    out += "  ";
    out += Quoted(item);
    out += '\n';
  }
}

// What the hook does with a call, and the request line it sends, if any.
struct Outcome {
  std::string decision;
  std::optional<std::string> request_line;
};

// The hook asks only about inspected calls with at least one URL.
Outcome Decide(std::string_view agent, const ToolCall& call, bool inspected,
               const std::vector<std::string>& urls) {
  if (!call.parsed) {
    return {"unreadable event: the hook writes its \"" + std::string(check::kPayloadStage) +
                "\" line on standard error and allows the call",
            std::nullopt};
  }
  if (!inspected) return {"not inspected: the hook allows the call without a word", std::nullopt};
  const std::optional<protocol::Request> request = check::WhatToAsk(agent, call.tool_name, urls);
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
  PrintList("strings", call.strings, out);

  const std::vector<std::string> urls = ExtractUrls(call.strings, protocol::kUrlsToFind);
  PrintList("urls", urls, out);

  const Outcome outcome = Decide(arguments.agent, call, inspected, urls);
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

int Run(int argc, char** argv) {
  // The hook's own command line is accepted unchanged; only the id is needed.
  const cmdline::Arguments arguments = cmdline::ParseCommandLine(argc, argv);
  if (arguments.agent.empty()) {
    std::cerr << cmdline::UsageLine(cmdline::kDryRunSynopsis);
    return 0;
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
