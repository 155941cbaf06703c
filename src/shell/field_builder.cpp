// SPDX-License-Identifier: Apache-2.0
#include "shell/field_builder.h"

#include <utility>

namespace ostrel::shell {
namespace {

// The bytes of IFS that are blanks: runs of them split as one.
constexpr std::string_view kIfsBlanks = " \t\n";
// Bytes that a glob pattern reads as more than themselves.
constexpr std::string_view kPatternSyntax = "\\*?[]&";

}  // namespace

FieldBuilder::FieldBuilder(FieldMode mode, std::string ifs) : mode_(mode), ifs_(std::move(ifs)) {
  current_.pieces.emplace_back();
}

void FieldBuilder::Add(std::string_view text) {
  if (text.empty()) return;
  current_.pieces.back() += text;
  present_ = true;
  other_text_ = true;
  after_delimiter_ = false;
}

void FieldBuilder::Literal(std::string_view text) { Add(text); }

void FieldBuilder::Quoted(std::string_view text) {
  if (mode_ == FieldMode::kPattern) {
    std::string escaped;
    for (const char c : text) {
      if (kPatternSyntax.find(c) != std::string_view::npos) escaped += '\\';
      escaped += c;
    }
    Add(escaped);
  } else {
    Add(text);
  }
  present_ = true;
}

bool FieldBuilder::IsIfsSpace(char c) const { return kIfsBlanks.find(c) != std::string_view::npos; }

void FieldBuilder::Expanded(std::string_view text, bool quoted) {
  if (quoted) {
    Quoted(text);
    return;
  }
  if (mode_ != FieldMode::kFields || ifs_.empty()) {
    Add(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (ifs_.find(c) == std::string::npos) continue;
    Add(text.substr(start, i - start));
    start = i + 1;
    if (IsIfsSpace(c)) {
      if (present_ && !after_delimiter_) EndField();
    } else {
      if (!after_delimiter_) {
        present_ = true;
        EndField();
      }
      after_delimiter_ = true;
    }
  }
  Add(text.substr(start));
}

void FieldBuilder::Unknown() {
  current_.pieces.emplace_back();
  present_ = true;
  other_text_ = true;
  after_delimiter_ = false;
}

void FieldBuilder::ShellName() {
  current_.pieces.emplace_back();
  present_ = true;
  ++shell_names_;
  after_delimiter_ = false;
}

void FieldBuilder::Present() { present_ = true; }

void FieldBuilder::Break() {
  if (mode_ == FieldMode::kFields) {
    EndField();
  } else {
    current_.pieces.back() += ' ';
  }
}

void FieldBuilder::EndWord() {
  EndField();
  after_delimiter_ = false;
}

void FieldBuilder::EndField() {
  if (present_) {
    current_.names_shell = shell_names_ == 1 && !other_text_;
    fields_.push_back(std::move(current_));
  }
  current_ = Field{};
  current_.pieces.emplace_back();
  present_ = false;
  shell_names_ = 0;
  other_text_ = false;
}

std::vector<Field> FieldBuilder::Finish() {
  if (mode_ != FieldMode::kFields) present_ = true;
  EndField();
  return std::move(fields_);
}

}  // namespace ostrel::shell
