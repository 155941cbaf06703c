// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_COMMAND_OUTPUT_H_
#define OSTREL_SHELL_COMMAND_OUTPUT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a command writes on its standard output, where the pass can compute
// it from known words and known input: echo and printf, and the filters that
// decode or rearrange text (base64 -d, xxd -r, rev, tr, gunzip and the like).
namespace ostrel::shell {

// Text that flows between commands, with the filters it came through.
struct Stream {
  std::string bytes;
  // The filters that made the text, in order ("base64 -d | gunzip"); empty
  // for text that echo or printf wrote as their words stand.
  std::string via;
};

// What the command writes: `words` from its name on, all known; `input` its
// standard input when known, else null. At most `max_bytes`: `cut` is set
// when the bound stopped the output, which is then what came before it. No
// value for a command whose output is not computed here.
std::optional<Stream> CommandWrites(const std::vector<std::string>& words, const Stream* input,
                                    std::size_t max_bytes, bool& cut);

// Whether `name` is a command whose output CommandWrites may compute: a
// quick test on the words of a text, before it is read.
bool MayWriteComputedText(std::string_view name);

// Whether `name` is a filter whose output may differ from its input (any
// but cat).
bool ChangesText(std::string_view name);

// Whether `name` is echo or printf, which write their words and read no
// input.
bool WritesItsWords(std::string_view name);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_COMMAND_OUTPUT_H_
