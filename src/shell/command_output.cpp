// SPDX-License-Identifier: Apache-2.0
#include "shell/command_output.h"

#include "filters/filter.h"
#include "filters/print.h"
#include "text/path_name.h"

namespace ostrel::shell {
namespace {

// The builtins that write their words: their text is the pass's own source
// of literal input.
constexpr std::string_view kEcho = "echo";
constexpr std::string_view kPrintf = "printf";
// Passes its input on as it is.
constexpr std::string_view kCat = "cat";
// Between the filters a text came through, as a pipeline writes them.
constexpr std::string_view kChainJoint = " | ";

std::string Joined(const std::vector<std::string>& words, std::size_t from, std::string_view gap) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) out += gap;
    out += words[i];
  }
  return out;
}

std::string Chain(const Stream* input, std::string_view step) {
  std::string via = input != nullptr ? input->via : std::string();
  if (!via.empty()) via += kChainJoint;
  via += step;
  return via;
}

// echo and printf: named in the chain only where escapes or conversions
// made text that their words do not hold as they stand.
std::optional<Stream> Builtin(const std::vector<std::string>& words, std::size_t max_bytes,
                              bool& cut) {
  const std::vector<std::string> args(words.begin() + 1, words.end());
  Stream out;
  if (words[0] == kEcho) {
    out.bytes = filters::EchoOutput(args);
    std::size_t first = 0;
    while (first < args.size() && args[first].size() > 1 && args[first][0] == '-' &&
           args[first].find_first_not_of("neE", 1) == std::string::npos) {
      ++first;
    }
    const std::string plain = Joined(args, first, " ");
    if (out.bytes != plain && out.bytes != plain + '\n') {
      // echo and its options: "echo -e".
      out.via = Joined(std::vector<std::string>(words.begin(), words.begin() + 1 + first), 0, " ");
    }
  } else {
    std::optional<std::string> text = filters::PrintfOutput(args, max_bytes);
    if (!text) return std::nullopt;
    out.bytes = std::move(*text);
    if (out.bytes != Joined(args, args.size() > 1 ? 1 : 0, "")) out.via = std::string(kPrintf);
  }
  if (out.bytes.size() > max_bytes) {
    out.bytes.resize(max_bytes);
    cut = true;
  }
  return out;
}

}  // namespace

std::optional<Stream> CommandWrites(const std::vector<std::string>& words, const Stream* input,
                                    std::size_t max_bytes, bool& cut) {
  if (words.empty()) return std::nullopt;
  if (WritesItsWords(words[0])) return Builtin(words, max_bytes, cut);
  if (input == nullptr) return std::nullopt;
  const std::optional<filters::Filter> filter = filters::RecognizeFilter(words);
  if (!filter) return std::nullopt;
  filters::FilterOutput written = filters::ApplyFilter(*filter, input->bytes, max_bytes);
  cut = cut || written.cut;
  Stream out{std::move(written.bytes), input->via};
  // cat passes its input on as it is, and is no step of a chain.
  if (filter->kind != filters::FilterKind::kCat) out.via = Chain(input, Joined(words, 0, " "));
  return out;
}

bool MayWriteComputedText(std::string_view name) {
  return WritesItsWords(name) || filters::IsFilterName(name);
}

bool ChangesText(std::string_view name) {
  return filters::IsFilterName(name) && path_name::LastComponent(name) != kCat;
}

bool WritesItsWords(std::string_view name) { return name == kEcho || name == kPrintf; }

}  // namespace ostrel::shell
