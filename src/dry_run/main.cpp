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

#include "host/host.h"
#include "protocol/hex_decode.h"
#include "protocol/request.h"
#include "tool_call/tool_call.h"
#include "url/extract_urls.h"

namespace ostrel {
namespace {

constexpr std::string_view kUsage =
    "usage: qz-ostrel-urls --agent <id> [--endpoint <socket-path> | --endpoint-hex <hex of it>] "
    "< event.json\n";

// The hook asks for one URL more than a request carries, so that the result
// alone shows whether the call held too many.
constexpr std::size_t kUrlLimit = protocol::kMaxUrls + 1;

struct Options {
  std::string agent;
  std::optional<std::string> endpoint;  // given on the command line
  bool endpoint_given = false;
};

// Reads name/value pairs as the hook does; `--agent` is required, the
// endpoint options are accepted so that the hook's own command line can be
// reused unchanged.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string_view value = argv[i + 1];
    if (name == "--agent") {
      options.agent = value;
    } else if (name == "--endpoint") {
      options.endpoint = std::string(value);
      options.endpoint_given = true;
    } else if (name == "--endpoint-hex") {
      options.endpoint = protocol::HexDecode(value);
      options.endpoint_given = true;
    }
  }
  if (options.agent.empty()) return std::nullopt;
  return options;
}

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

std::string Report(const Options& options, std::string_view event) {
  std::string out;
  out += "agent: " + Quoted(options.agent) + '\n';
  // Ids are compared exactly: a misspelt id falls to the generic host.
  const Host& host = FindHost(options.agent);
  out += "host: ";
  out += host.id.empty() ? "generic" : "known";
  out += '\n';
  const bool endpoint_usable =
      !options.endpoint_given || (options.endpoint && !options.endpoint->empty());
  if (options.endpoint_given) {
    out += "endpoint: ";
    out += endpoint_usable ? Quoted(*options.endpoint) : "(empty or not valid hex)";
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

  const std::vector<std::string> urls = ExtractUrls(call.strings, kUrlLimit);
  PrintList("urls", urls, out);

  // The hook asks only about inspected calls with at least one URL.
  Decision decision = Decision::kUnreadable;
  std::optional<std::string> request_line;
  if (!call.parsed) {
    decision = Decision::kUnreadable;
  } else if (!inspected) {
    decision = Decision::kNotInspected;
  } else if (urls.empty()) {
    decision = Decision::kNothingToAsk;
  } else {
    protocol::Request request;
    request.version = protocol::kProtocolVersion;
    request.agent = options.agent;
    request.tool = call.tool_name;
    request.urls = urls;
    request.more = false;
    protocol::ClampRequestForWire(request);
    request_line = protocol::SerializeRequest(request);
    decision = request.more ? Decision::kTooMany : Decision::kAskAgent;
  }
  out += "request: ";
  out += request_line ? *request_line : "(none)";
  out += '\n';

  out += "decision: ";
  out += TextOf(decision);
  out += '\n';
  if (!endpoint_usable) {
    out +=
        "note: with this endpoint the hook prints its usage line and allows every call "
        "unexamined\n";
  }
  return out;
}

int Run(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 0;
  }
  const std::string event{std::istreambuf_iterator<char>(std::cin.rdbuf()),
                          std::istreambuf_iterator<char>()};
  std::cout << Report(*options, event) << std::flush;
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
