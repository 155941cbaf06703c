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

#include "hook_client/arguments.h"
#include "host/host.h"
#include "protocol/request.h"
#include "tool_call/tool_call.h"
#include "url/extract_urls.h"

namespace ostrel {
namespace {

constexpr std::string_view kUsage =
    "usage: qz-ostrel-urls --agent <id> [--endpoint <socket-path> | --endpoint-hex <hex of it>] "
    "< event.json\n";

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
  constexpr std::string_view kHex = "0123456789abcdef";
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
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

enum class Decision { kUnreadable, kNotInspected, kNothingToAsk, kAskAgent, kTooMany };

struct DecisionText {
  Decision decision;
  std::string_view text;
};

constexpr std::array<DecisionText, 5> kDecisionTexts = {{
    {Decision::kUnreadable,
     "unreadable event: the hook writes its \"payload\" line on standard error and allows the "
     "call"},
    {Decision::kNotInspected, "not inspected: the hook allows the call without a word"},
    {Decision::kNothingToAsk,
     "nothing to ask: no URL, the hook allows the call without contacting the agent"},
    {Decision::kAskAgent,
     "ask the agent: a \"deny\" reply refuses the call with the blocked message; any other "
     "reply, or none, allows it"},
    {Decision::kTooMany,
     "too many URLs: the agent gets the request above; a \"deny\" reply refuses the call with "
     "the blocked message, any other reply, or none, refuses it with the too-many message"},
}};

std::string_view TextOf(Decision decision) {
  for (const DecisionText& entry : kDecisionTexts) {
    if (entry.decision == decision) return entry.text;
  }
  return {};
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
  Decision decision;
  std::optional<std::string> request_line;
};

// The hook asks only about inspected calls with at least one URL.
Outcome Decide(std::string_view agent, const ToolCall& call, bool inspected,
               const std::vector<std::string>& urls) {
  if (!call.parsed) return {Decision::kUnreadable, std::nullopt};
  if (!inspected) return {Decision::kNotInspected, std::nullopt};
  if (urls.empty()) return {Decision::kNothingToAsk, std::nullopt};
  const protocol::Request request = protocol::BuildRequest(agent, call.tool_name, urls);
  return {request.more ? Decision::kTooMany : Decision::kAskAgent,
          protocol::SerializeRequest(request)};
}

std::string Report(const Arguments& arguments, std::string_view event) {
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
  out += TextOf(outcome.decision);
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
  const Arguments arguments = ParseCommandLine(argc, argv);
  if (arguments.agent.empty()) {
    std::cerr << kUsage;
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
