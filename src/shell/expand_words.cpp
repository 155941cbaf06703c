// SPDX-License-Identifier: Apache-2.0
// Words and their parts: quotes, tildes, $(…), <(…), arithmetic.
#include "shell/brace.h"
#include "shell/expander.h"

namespace ostrel::shell::expanding {
namespace {

// Brace expansion needs a "{" written unquoted; most words have none.
bool MayExpandBraces(const Word& word) {
  return std::any_of(word.parts.begin(), word.parts.end(), [](const WordPart& part) {
    return part.kind == PartKind::kLiteral && part.text.find('{') != std::string::npos;
  });
}

}  // namespace

std::vector<Field> Expander::ExpandWords(const std::vector<Word>& words, Frame& frame) {
  FieldBuilder out(FieldMode::kFields, Ifs(frame));
  const auto expand = [&](const Word& word) {
    ExpandTilde(word.parts, out);
    ExpandParts(word.parts, false, out, frame, LeadingTilde(word.parts));
    out.EndWord();
  };
  for (const Word& word : words) {
    if (!MayExpandBraces(word)) {
      expand(word);
      continue;
    }
    for (const Word& braced : ExpandBraces(word)) expand(braced);
  }
  return out.Finish();
}

// A word's text without field splitting: an assignment's value, a
// redirection's target, a here-document.
Field Expander::ExpandString(const Word& word, Frame& frame, bool tilde) {
  FieldBuilder out(FieldMode::kString, Ifs(frame));
  const bool leading = tilde && LeadingTilde(word.parts);
  if (leading) ExpandTilde(word.parts, out);
  ExpandParts(word.parts, false, out, frame, leading);
  std::vector<Field> fields = out.Finish();
  return fields.empty() ? Field{{""}} : std::move(fields.front());
}

std::optional<std::string> Expander::ExpandText(const Word& word, Frame& frame) {
  Field field = ExpandString(word, frame, false);
  if (!field.Known()) return std::nullopt;
  return std::move(field.pieces.front());
}

std::optional<std::string> Expander::ExpandPattern(const Word& word, Frame& frame, bool quoted) {
  FieldBuilder out(FieldMode::kPattern, Ifs(frame));
  ExpandParts(word.parts, quoted, out, frame, false);
  std::vector<Field> fields = out.Finish();
  if (fields.empty()) return std::string();
  if (!fields.front().Known()) return std::nullopt;
  return std::move(fields.front().pieces.front());
}

// A "~" that starts a word unquoted names a home folder, which is not
// known: the text up to the first "/" is cut out.
bool Expander::LeadingTilde(const std::vector<WordPart>& parts) {
  return !parts.empty() && parts[0].kind == PartKind::kLiteral && !parts[0].text.empty() &&
         parts[0].text[0] == '~';
}

void Expander::ExpandTilde(const std::vector<WordPart>& parts, FieldBuilder& out) {
  if (LeadingTilde(parts)) out.Unknown();
}

// `split_literals`: unquoted text written in the script is split as an
// expansion's would be, as in the operand of an unquoted ${v:-a b}.
void Expander::ExpandParts(const std::vector<WordPart>& parts, bool quoted, FieldBuilder& out,
                           Frame& frame, bool skip_tilde, bool split_literals) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const WordPart& part = parts[i];
    if (i == 0 && skip_tilde) {
      const std::size_t slash = part.text.find('/');
      if (slash != std::string::npos)
        Append(out, std::string_view(part.text).substr(slash), quoted, false);
      continue;
    }
    ExpandPart(part, quoted, out, frame, split_literals);
  }
}

void Expander::Append(FieldBuilder& out, std::string_view text, bool quoted, bool expanded) {
  if (!budget_.Take(text.size())) {
    out.Unknown();
    return;
  }
  if (expanded) {
    out.Expanded(text, quoted);
  } else if (quoted) {
    out.Quoted(text);
  } else {
    out.Literal(text);
  }
}

void Expander::ExpandPart(const WordPart& part, bool quoted, FieldBuilder& out, Frame& frame,
                          bool split_literals) {
  switch (part.kind) {
    case PartKind::kLiteral:
      Append(out, part.text, quoted, split_literals);
      return;
    case PartKind::kQuoted:
      Append(out, part.text, true, false);
      return;
    case PartKind::kDoubleQuoted:
      if (part.parts.empty()) out.Present();
      ExpandParts(part.parts, true, out, frame, false);
      return;
    case PartKind::kParameter:
      ExpandParameter(*part.parameter, quoted, out, frame);
      return;
    case PartKind::kCommandSubstitution: {
      if (part.process) {
        ProcessSubstitution(part.text, out, frame);
        return;
      }
      const std::optional<std::string> output = CommandOutput(part.text, frame);
      if (output) {
        Append(out, *output, quoted, true);
      } else {
        out.Unknown();
      }
      return;
    }
    case PartKind::kArithmetic: {
      const std::optional<std::int64_t> value = Arithmetic(part.parts, frame);
      if (value) {
        Append(out, std::to_string(*value), quoted, true);
      } else {
        out.Unknown();
      }
      return;
    }
  }
}

std::optional<std::int64_t> Expander::Arithmetic(const std::vector<WordPart>& parts, Frame& frame) {
  FieldBuilder out(FieldMode::kString, Ifs(frame));
  ExpandParts(parts, true, out, frame, false);
  std::vector<Field> fields = out.Finish();
  std::string text;
  if (!fields.empty()) {
    if (!fields.front().Known()) return std::nullopt;
    text = std::move(fields.front().pieces.front());
  }
  ShellArithmetic variables(*frame.shell);
  return EvaluateArithmetic(text, variables);
}

std::optional<std::int64_t> Expander::ArithmeticWord(const Word& word, Frame& frame) {
  return Arithmetic(word.parts, frame);
}

// The output of $(…): read as a script one level down in a copy of the
// shell (a subshell), known when what its commands write is known.
std::optional<std::string> Expander::CommandOutput(const std::string& source, Frame& frame) {
  std::optional<Stream> output = SubshellOutput(source, frame);
  if (!output) return std::nullopt;
  while (!output->bytes.empty() && output->bytes.back() == '\n') output->bytes.pop_back();
  return std::move(output->bytes);
}

std::optional<Stream> Expander::SubshellOutput(const std::string& source, Frame& frame) {
  if (source.empty()) return std::nullopt;
  if (frame.depth + 1 > max_depth_) {
    too_deep_ = true;
    return std::nullopt;
  }
  Shell copy = *frame.shell;
  Frame inner{&copy, frame.depth + 1, frame.in_function, nullptr, frame.via, true};
  return RunScript(source, inner);
}

// <(…) and >(…) expand to the name of a pipe, which is not known; their
// script is read, and what it writes kept for a source command that asked.
void Expander::ProcessSubstitution(const std::string& source, FieldBuilder& out, Frame& frame) {
  std::optional<Stream>* capture = capture_;
  capture_ = nullptr;
  std::optional<Stream> written = SubshellOutput(source, frame);
  if (capture != nullptr) *capture = std::move(written);
  out.Unknown();
}

}  // namespace ostrel::shell::expanding
