// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_AS_WRITTEN_H_
#define OSTREL_SHELL_AS_WRITTEN_H_

#include <string_view>

namespace ostrel::shell {

// Whether the words that bash makes of the text, in the scripts inside it
// too, can hold no host that the text does not show as written, as a
// scan of its bytes tells without reading it as a script. Conservative:
// false whenever something may join or change text: a backslash (except
// one that ends a line after a blank, which joins no two runs of word
// bytes), a quote with word bytes on both sides (quoted text joined to
// more), an expansion whose value may be known ($ before a brace, a
// parenthesis, a quote, a special or positional parameter, or a name the
// text may set), a backquote, a brace with a comma or ".." in it. Quotes
// are not followed, so what a quoted script given to a shell holds counts
// too.
bool WordsAreAsWritten(std::string_view text);

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_AS_WRITTEN_H_
