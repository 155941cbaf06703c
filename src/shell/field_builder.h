// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_FIELD_BUILDER_H_
#define OSTREL_SHELL_FIELD_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/expand.h"

namespace ostrel::shell {

enum class FieldMode : std::uint8_t {
  // Command words: unquoted expansions are split on IFS into fields.
  kFields,
  // One text, nothing split: an assignment's value, a redirection's target.
  kString,
  // One glob pattern, nothing split: quoted bytes are escaped with a
  // backslash so that they match only themselves.
  kPattern,
};

// Builds the fields of expanded words from their pieces, as bash joins and
// splits them: quoted text stands as it is, unquoted expansions are split
// on IFS, and a word that expands to nothing unquoted gives no field.
class FieldBuilder {
 public:
  FieldBuilder(FieldMode mode, std::string ifs);

  // Unquoted text written in the script: never split.
  void Literal(std::string_view text);
  // Quoted text: never split, and a field even when empty.
  void Quoted(std::string_view text);
  // The text of an expansion: split when unquoted in kFields mode.
  void Expanded(std::string_view text, bool quoted);
  // A value that is not known: the field is cut here.
  void Unknown();
  // A parameter that names the shell ($0, $BASH): not known, but the field
  // may be the command name of a shell.
  void ShellName();
  // The field exists even if it stays empty ("" or "$v" with v empty).
  void Present();
  // Ends the field and starts the next one, as between the words of "$@".
  void Break();
  // Ends a word of the script.
  void EndWord();
  // The fields made.
  std::vector<Field> Finish();

 private:
  void Add(std::string_view text);
  void EndField();
  bool IsIfsSpace(char c) const;

  FieldMode mode_;
  std::string ifs_;
  std::vector<Field> fields_;
  Field current_;
  bool present_ = false;
  int shell_names_ = 0;
  bool other_text_ = false;
  // After a delimiter that is not a blank, blanks that follow belong to it.
  bool after_delimiter_ = false;
};

}  // namespace ostrel::shell

#endif  // OSTREL_SHELL_FIELD_BUILDER_H_
