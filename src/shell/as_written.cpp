// SPDX-License-Identifier: Apache-2.0
#include "shell/as_written.h"

#include <algorithm>
#include <cstddef>

#include "shell/command_output.h"
#include "text/ascii.h"

namespace ostrel::shell {
namespace {

// Bytes that end a word outside quotes: blanks and the operators.
constexpr std::string_view kWordEnds = " \t\n;&|()<>";
// After "$", the bytes that start an expansion whose value the expander may
// know: ${…}, $(…), $((…)), $[…], $'…', $"…", $@, $*, $#, $0…$9.
constexpr std::string_view kKnowableExpansions = "{([\'\"@*#0123456789";
// Commands that set or unset a variable without writing "name=": for sets
// its loop's.
constexpr std::string_view kSettingCommands[] = {"read", "unset", "for"};
// Literal text given to a command's standard input: a here-string or a
// here-document, or echo's words down a pipe.
constexpr std::string_view kHereText = "<<";
constexpr std::string_view kPipe = "|";
constexpr std::string_view kEcho = "echo";
// printf computes text of its format and words (printf -v sets a variable).
constexpr std::string_view kPrintf = "printf";
// curl expands [1-3] ranges in its URLs itself.
constexpr std::string_view kGlobbingCommand = "curl";
// $BASH names the shell itself.
constexpr std::string_view kShellVariable = "BASH";
// The most names after "$" that are looked up; past it the text is read.
constexpr int kMaxNamesLookedUp = 32;

bool EndsWord(char c) { return kWordEnds.find(c) != std::string_view::npos; }

// Blanks end a word inside quotes too, for what a quoted script holds.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsNameByte(char c) { return ascii::IsLetterOrDigit(c) || c == '_'; }

// Whether the text may set the variable `name`: name=, name+= or name[
// written after a byte that is no name byte.
bool MaySet(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    if (at > 0 && IsNameByte(text[at - 1])) continue;
    const std::string_view rest = text.substr(at + name.size());
    if (rest.starts_with("=") || rest.starts_with("+=") || rest.starts_with("[")) return true;
  }
  return false;
}

// Whether `word` stands in the text with no name byte on either side.
bool HasWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !IsNameByte(text[at - 1])) && (end == text.size() || !IsNameByte(text[end]))) {
      return true;
    }
  }
  return false;
}

bool HasSettingCommand(std::string_view text) {
  for (const std::string_view command : kSettingCommands) {
    if (HasWord(text, command)) return true;
  }
  return false;
}

// A backslash joins or escapes, unless it only continues a line between
// two blanks' worth of words: inside double quotes it is removed too, so an
// operator byte beside it may be text that it joins.
bool BackslashMakesWords(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] != '\n') return true;
  const bool word_before = at > 0 && !IsBlank(text[at - 1]);
  const bool word_after = at + 2 < text.size() && !IsBlank(text[at + 2]);
  return word_before && word_after;
}

// A quote joins quoted text to more when word bytes (quotes among them)
// stand on both sides of it. Before it, only a blank surely ends a word: an
// operator byte there may be the last byte inside the quotes ('a&'b).
// `brackets`: whether the text holds a "[".
bool QuoteJoins(std::string_view text, std::size_t at, bool brackets) {
  if (at == 0 || at + 1 >= text.size() || IsBlank(text[at - 1]) || IsBlank(text[at + 1])) {
    return false;
  }
  // After it an operator ends the word, except inside the brackets of a
  // name[…] word, where bash takes operators and blanks as text.
  return brackets || !EndsWord(text[at + 1]);
}

// A brace may expand when a comma or ".." follows it: looked for to the end
// of the text, since what ends a word depends on quotes and brackets that
// the scan does not follow, and bash looks past a "}" that closes no list.
// One scan serves every later brace.
bool BraceMayExpand(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at + 1);
  return rest.find(',') != std::string_view::npos || rest.find("..") != std::string_view::npos;
}

// Whether a word of the text names a filter that changes its input
// (base64, rev, tr and the like, not cat).
bool HasChangingFilter(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(kWordEnds, at), text.size());
    std::string_view word = text.substr(at, end - at);
    while (!word.empty() && (word.front() == '\'' || word.front() == '"')) word.remove_prefix(1);
    while (!word.empty() && (word.back() == '\'' || word.back() == '"')) word.remove_suffix(1);
    if (!word.empty() && ChangesText(word)) return true;
    at = end + 1;
  }
  return false;
}

// Whether the text may compute text that it does not hold: printf, or a
// filter that changes literal input (a here-string, a here-document, echo's
// words down a pipe).
bool MayComputeText(std::string_view text) {
  if (HasWord(text, kPrintf)) return true;
  const bool literal_input = text.find(kHereText) != std::string_view::npos ||
                             (text.find(kPipe) != std::string_view::npos && HasWord(text, kEcho));
  return literal_input && HasChangingFilter(text);
}

}  // namespace

bool WordsAreAsWritten(std::string_view text) {
  if (MayComputeText(text)) return false;
  int names_looked_up = 0;
  int setting_command = -1;  // not yet looked for
  bool braces_looked_at = false;
  const bool brackets = text.find('[') != std::string_view::npos;
  if (brackets && HasWord(text, kGlobbingCommand)) return false;
  for (std::size_t i = text.find_first_of("\\'\"$`{"); i != std::string_view::npos;
       i = text.find_first_of("\\'\"$`{", i + 1)) {
    switch (text[i]) {
      case '\\':
        if (BackslashMakesWords(text, i)) return false;
        break;
      case '\'':
      case '"':
        if (QuoteJoins(text, i, brackets)) return false;
        break;
      case '`':
        return false;
      case '{':
        if (braces_looked_at) break;
        if (BraceMayExpand(text, i)) return false;
        braces_looked_at = true;
        break;
      case '$': {
        if (i + 1 >= text.size()) break;
        const char next = text[i + 1];
        if (kKnowableExpansions.find(next) != std::string_view::npos) return false;
        if (!IsNameByte(next)) break;
        std::size_t end = i + 1;
        while (end < text.size() && IsNameByte(text[end])) ++end;
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (++names_looked_up > kMaxNamesLookedUp || name == kShellVariable || MaySet(text, name)) {
          return false;
        }
        if (setting_command < 0) setting_command = HasSettingCommand(text) ? 1 : 0;
        if (setting_command == 1) return false;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

}  // namespace ostrel::shell
