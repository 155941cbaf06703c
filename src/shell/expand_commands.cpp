// SPDX-License-Identifier: Apache-2.0
// Commands: pipelines and the text they pass along, for loops, assignments.
#include "shell/characters.h"
#include "shell/command_names.h"
#include "shell/expander.h"

namespace ostrel::shell::expanding {
namespace {

// The most times a for loop's body is read with its variable set.
constexpr std::size_t kMaxLoopIterations = 256;

// A text holding a NUL byte is binary (an image, compressed data): it holds
// no address as text, and is not read as words.
bool IsBinary(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Whether the command at `at` pipes what it writes on to the next one in
// [.., to).
bool PipesOn(Joint joint, std::size_t at, std::size_t to) {
  return joint == Joint::kPipe && at + 1 < to;
}

void AppendStream(Stream& to, const Stream& from) {
  to.bytes += from.bytes;
  if (to.via.empty()) to.via = from.via;
}

ExpandedRedirect::Kind RedirectPartKind(RedirectKind kind) {
  switch (kind) {
    case RedirectKind::kOutput:
      return ExpandedRedirect::Kind::kOutputFile;
    case RedirectKind::kHereDocument:
    case RedirectKind::kHereString:
      return ExpandedRedirect::Kind::kInputText;
    case RedirectKind::kInput:
      break;
  }
  return ExpandedRedirect::Kind::kOther;
}

// The value an assignment left: its text when it is a known scalar, no
// piece otherwise.
ExpandedAssignment AssignedValue(const std::string& name, const Frame& frame) {
  ExpandedAssignment out{name, {}};
  const auto it = frame.shell->variables.find(name);
  if (it != frame.shell->variables.end() && it->second.state == State::kSet &&
      !it->second.is_array) {
    out.value.pieces.push_back(it->second.value);
  }
  return out;
}

}  // namespace

// Runs commands [from, to), passing each pipeline's text along; gives
// what they write when it is known. A pipe out of the last one leads out
// of the range (a loop's body piped on) and is the caller's.
std::optional<Stream> Expander::RunCommands(const std::vector<Command>& commands, std::size_t from,
                                            std::size_t to, Frame& frame) {
  std::optional<Stream> written;
  if (frame.output_read) written = Stream{};
  std::optional<Stream> piped;
  bool in_pipe = false;
  for (std::size_t i = from; i < to; ++i) {
    const Command& command = commands[i];
    std::optional<Stream> out;
    if (command.loop) {
      const std::size_t end = command.loop->closed ? std::min(to, i + 1 + command.loop->body) : to;
      const Joint joint = end > i + 1 ? commands[end - 1].joint : command.joint;
      out = RunLoop(commands, i, end, frame, frame.output_read || PipesOn(joint, end - 1, to));
      i = end - 1;
    } else {
      out = RunCommand(command, frame, in_pipe ? (piped ? &*piped : nullptr) : nullptr,
                       frame.output_read || PipesOn(command.joint, i, to));
    }
    const Joint joint = commands[i].joint;
    if (joint == Joint::kPipe && i + 1 < to) {
      piped = std::move(out);
      in_pipe = true;
      continue;
    }
    in_pipe = false;
    piped.reset();
    if (out && !out->via.empty()) ReadAsValue(*out, frame);
    if (written && out) {
      AppendStream(*written, *out);
    } else {
      written.reset();
    }
  }
  return written;
}

// Decoded text that no filter or shell reads on: its words may still
// reach an address (curl "$(… | base64 -d)", … | xargs curl).
void Expander::ReadAsValue(const Stream& text, const Frame& frame) {
  if (sink_ == nullptr || IsBinary(text.bytes)) return;
  sink_->OnValue(Field{{text.bytes}}, frame.depth, text.via);
}

// A for loop over known words whose body only assigns and writes is read
// once per word with its variable set, so that a word it assembles is
// known; any other loop's body is read once, its variable not known.
std::optional<Stream> Expander::RunLoop(const std::vector<Command>& commands, std::size_t head,
                                        std::size_t end, Frame& outer, bool wanted) {
  Frame frame = outer;
  frame.output_read = wanted;
  const LoopHead& loop = *commands[head].loop;
  ExpandedCommand list;
  list.words = ExpandWords(commands[head].words, frame);
  if (sink_ != nullptr) sink_->OnCommand(list, frame.depth, frame.via);
  const bool known = std::all_of(list.words.begin(), list.words.end(),
                                 [](const Field& word) { return word.Known(); });
  if (!IsName(loop.variable)) return std::nullopt;
  Variable& variable = frame.shell->variables[loop.variable];
  if (!loop.closed || !loop.has_list || !known || list.words.size() > kMaxLoopIterations ||
      !OnlyWrites(commands, head + 1, end)) {
    variable.state = State::kUnknown;
    RunCommands(commands, head + 1, end, frame);
    return std::nullopt;
  }
  std::optional<Stream> written = Stream{};
  for (const Field& word : list.words) {
    Variable& var = frame.shell->variables[loop.variable];
    var.state = State::kSet;
    var.is_array = false;
    var.value = word.pieces.front();
    const std::optional<Stream> out = RunCommands(commands, head + 1, end, frame);
    if (written && out) {
      AppendStream(*written, *out);
    } else {
      written.reset();
    }
    if (budget_.Exhausted()) break;
  }
  return written;
}

// Whether the commands only assign values and write them with echo or
// printf, with no pipe, redirection or loop among them.
bool Expander::OnlyWrites(const std::vector<Command>& commands, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    const Command& command = commands[i];
    if (command.loop || !command.redirects.empty()) return false;
    if (command.joint == Joint::kPipe && i + 1 < to) return false;
    if (command.words.empty()) continue;
    const Word& name = command.words.front();
    if (name.parts.size() != 1 || name.parts[0].kind != PartKind::kLiteral ||
        !WritesItsWords(name.parts[0].text)) {
      return false;
    }
  }
  return true;
}

std::optional<Stream> Expander::RunCommand(const Command& command, Frame& outer,
                                           const Stream* piped, bool wanted) {
  Frame frame = outer;
  frame.in_function = outer.in_function || command.in_function;
  ExpandedCommand expanded;
  const bool parts = sink_ != nullptr && sink_->WantsCommandParts();
  // source <(…) and . <(…) read what the process substitution writes.
  std::optional<Stream> sourced;
  const bool may_source = command.words.size() >= 2 && command.words[1].parts.size() == 1 &&
                          command.words[1].parts[0].kind == PartKind::kCommandSubstitution &&
                          command.words[1].parts[0].process;
  if (may_source) capture_ = &sourced;
  expanded.words = ExpandWords(command.words, frame);
  capture_ = nullptr;

  const std::optional<std::string> name =
      expanded.words.empty() || !expanded.words[0].Known()
          ? std::nullopt
          : std::optional<std::string>(expanded.words[0].pieces.front());
  const bool declaration = name && IsDeclaration(*name);
  const bool persist = expanded.words.empty() || declaration;
  const bool exported = expanded.words.empty() ? false
                        : declaration          ? (*name == "export" || HasOption(expanded, 'x'))
                                               : true;
  const bool opaque = declaration && DeclaresAttributes(expanded);
  const ParameterOp case_change = !declaration               ? ParameterOp::kNone
                                  : HasOption(expanded, 'l') ? ParameterOp::kLowerAll
                                  : HasOption(expanded, 'u') ? ParameterOp::kUpperAll
                                                             : ParameterOp::kNone;

  // Assignments before a command name last for that command only; they
  // reach the scripts it runs, being in its environment.
  std::vector<std::pair<std::string, std::optional<Variable>>> saved;
  for (const Assignment& assignment : command.assignments) {
    if (!persist) {
      const auto it = frame.shell->variables.find(assignment.name);
      saved.emplace_back(assignment.name, it == frame.shell->variables.end()
                                              ? std::nullopt
                                              : std::optional<Variable>(it->second));
    }
    Assign(assignment, frame, exported, opaque);
    if (case_change != ParameterOp::kNone) ChangeValueCase(assignment.name, case_change, frame);
    if (parts) expanded.assignments.push_back(AssignedValue(assignment.name, frame));
  }
  if (declaration && *name == "export") MarkExported(expanded, frame);

  std::vector<Field> inputs;
  bool output_elsewhere = false;
  bool input_elsewhere = false;
  for (const Redirect& redirect : command.redirects) {
    Field value = ExpandString(redirect.word, frame, redirect.kind != RedirectKind::kHereDocument);
    if (sink_ != nullptr) sink_->OnValue(value, frame.depth, frame.via);
    const bool text =
        redirect.kind == RedirectKind::kHereDocument || redirect.kind == RedirectKind::kHereString;
    if (redirect.kind == RedirectKind::kHereString && value.Known()) value.pieces.front() += '\n';
    if (parts) expanded.redirects.push_back({RedirectPartKind(redirect.kind), value});
    if (text) inputs.push_back(std::move(value));
    output_elsewhere = output_elsewhere || redirect.kind == RedirectKind::kOutput;
    input_elsewhere = input_elsewhere || redirect.kind == RedirectKind::kInput;
  }
  // Standard input: the last here-document or here-string, else the pipe.
  std::optional<Stream> redirected;
  if (!inputs.empty() && inputs.back().Known())
    redirected = Stream{inputs.back().pieces.front(), ""};
  const Stream* input = !inputs.empty()   ? (redirected ? &*redirected : nullptr)
                        : input_elsewhere ? nullptr
                                          : piped;

  if (sink_ != nullptr) sink_->OnCommand(expanded, frame.depth, frame.via);
  if (frame.collected != nullptr) frame.collected->push_back(expanded);
  InputUse use = InputUse::kOther;
  std::optional<Stream> out = Run(expanded.words, 0, inputs, frame, false,
                                  {input, sourced ? &*sourced : nullptr, &use, wanted});
  // Decoded text given to a command that does not read it on is read as words.
  if (input != nullptr && use == InputUse::kOther && !input->via.empty()) {
    ReadAsValue(*input, frame);
  }

  for (auto& [saved_name, variable] : saved) {
    if (variable) {
      frame.shell->variables[saved_name] = std::move(*variable);
    } else {
      frame.shell->variables.erase(saved_name);
    }
  }
  // Written to a file or a descriptor: not known what reaches the pipe.
  if (output_elsewhere) return std::nullopt;
  return out;
}

void Expander::Assign(const Assignment& assignment, Frame& frame, bool exported, bool opaque) {
  Variable& var = frame.shell->variables[assignment.name];
  var.exported = var.exported || exported;
  if (opaque) {
    var.state = State::kUnknown;
    return;
  }
  if (assignment.is_array) {
    AssignArray(assignment, var, frame);
    return;
  }
  Field value = ExpandString(assignment.value, frame, true);
  if (sink_ != nullptr) sink_->OnValue(value, frame.depth, frame.via);
  if (assignment.has_subscript) {
    const std::optional<std::int64_t> index = Arithmetic(assignment.subscript.parts, frame);
    if (!index || !value.Known() || var.state == State::kUnknown) {
      var.state = State::kUnknown;
      return;
    }
    if (!var.is_array && var.state == State::kSet) var.elements[0] = var.value;
    if (var.state == State::kUnset) var.elements.clear();
    var.is_array = true;
    var.state = State::kSet;
    std::string& element = var.elements[*index];
    element = assignment.append ? element + value.pieces.front() : value.pieces.front();
    return;
  }
  if (!value.Known() || (assignment.append && var.state == State::kUnknown)) {
    var.state = State::kUnknown;
    return;
  }
  if (var.is_array) {
    std::string& element = var.elements[0];
    element = assignment.append ? element + value.pieces.front() : value.pieces.front();
    var.state = State::kSet;
    return;
  }
  var.value = assignment.append && var.state == State::kSet ? var.value + value.pieces.front()
                                                            : value.pieces.front();
  var.state = State::kSet;
}

void Expander::AssignArray(const Assignment& assignment, Variable& var, Frame& frame) {
  const bool keep = assignment.append && var.state == State::kSet;
  if (assignment.append && var.state == State::kUnknown) return;
  std::map<std::int64_t, std::string> elements;
  if (keep) {
    if (var.is_array) {
      elements = var.elements;
    } else {
      elements[0] = var.value;
    }
  }
  std::int64_t next = elements.empty() ? 0 : elements.rbegin()->first + 1;
  for (const Field& field : ExpandWords(assignment.elements, frame)) {
    if (sink_ != nullptr) sink_->OnValue(field, frame.depth, frame.via);
    if (!field.Known()) {
      var.state = State::kUnknown;
      return;
    }
    const std::string& text = field.pieces.front();
    const std::size_t close = text.find("]=");
    if (!text.empty() && text[0] == '[' && close != std::string::npos) {
      // [k]=v as written: the key is an arithmetic expression.
      ShellArithmetic variables(*frame.shell);
      const std::optional<std::int64_t> key =
          EvaluateArithmetic(std::string_view(text).substr(1, close - 1), variables);
      if (!key) {
        var.state = State::kUnknown;
        return;
      }
      next = *key;
      elements[next++] = text.substr(close + 2);
      continue;
    }
    elements[next++] = text;
  }
  var.is_array = true;
  var.state = State::kSet;
  var.elements = std::move(elements);
}

// declare -l and -u: the value assigned is lowered or raised.
void Expander::ChangeValueCase(const std::string& name, ParameterOp op, Frame& frame) {
  Variable& var = frame.shell->variables[name];
  if (var.state != State::kSet) return;
  const auto change = [&](std::string& text) {
    const std::optional<std::string> changed = ChangeCharacterCase(text, "", op);
    if (!changed) return false;
    text = *changed;
    return true;
  };
  bool known = var.is_array ? true : change(var.value);
  for (auto& [index, text] : var.elements) known = known && change(text);
  if (!known) var.state = State::kUnknown;
}

bool Expander::HasOption(const ExpandedCommand& command, char option) {
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Field& word = command.words[i];
    if (!word.Known()) continue;
    const std::string& text = word.pieces.front();
    if (text.size() > 1 && text[0] == '-' && text.find(option) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// declare -A, -i, -n and the like change what an assigned value becomes;
// such values are not known (-l and -u are followed: see CaseAttribute).
bool Expander::DeclaresAttributes(const ExpandedCommand& command) {
  constexpr std::string_view kAttributes = "AinI";
  for (const char option : kAttributes) {
    if (HasOption(command, option)) return true;
  }
  return false;
}

void Expander::MarkExported(const ExpandedCommand& command, Frame& frame) {
  for (std::size_t i = 1; i < command.words.size(); ++i) {
    const Field& word = command.words[i];
    if (!word.Known() || !IsName(word.pieces.front())) continue;
    frame.shell->variables[word.pieces.front()].exported = true;
  }
}

}  // namespace ostrel::shell::expanding
