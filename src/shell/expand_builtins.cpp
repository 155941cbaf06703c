// SPDX-License-Identifier: Apache-2.0
// What the commands that the reading follows do: shells, eval, source, read, set,
// shift, unset, printf -v, and the text that echo, printf and filters write.
#include "shell/command_names.h"
#include "shell/expander.h"

namespace ostrel::shell::expanding {
namespace {

// What `source` and `.` read as their script when it is their standard
// input.
constexpr std::string_view kStandardInputFiles[] = {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"};

constexpr std::string_view kSourceCommands[] = {"source", "."};

}  // namespace

// What a command does that the reading follows: scripts it runs, values
// it sets, text it writes. `at` is where the command's name stands among
// the words (after wrappers such as env, exec or xargs). Gives what it
// writes when that is known.
std::optional<Stream> Expander::Run(const std::vector<Field>& words, std::size_t at,
                                    const std::vector<Field>& inputs, Frame& frame,
                                    bool more_arguments, const CommandInput& in) {
  if (at >= words.size()) return Stream{};  // assignments only: nothing written
  const Field& name_word = words[at];
  const bool is_shell =
      name_word.names_shell || (name_word.Known() && IsShellName(name_word.pieces.front()));
  if (is_shell) return RunShell(words, at + 1, inputs, frame, more_arguments, in);
  if (!name_word.Known()) return std::nullopt;
  const std::string& name = name_word.pieces.front();
  if (name == "eval") return RunEval(words, at + 1, frame);
  if (Among(kSourceCommands, name)) return RunSource(words, at + 1, frame, in);
  if (const std::optional<std::size_t> wrapped = WrappedCommand(words, at)) {
    // xargs adds words of its input to the command it runs.
    return Run(words, *wrapped, inputs, frame, more_arguments || name == "xargs", in);
  }
  if (at == 0) {
    if (name == "unset") {
      Unset(words, frame);
      return Stream{};
    }
    if (name == "read") {
      Read(words, inputs, frame);
      return Stream{};
    }
    if (name == "set") {
      SetPositionals(words, frame);
      return Stream{};
    }
    if (name == "shift") {
      Shift(words, frame);
      return Stream{};
    }
    if (name == "printf" && words.size() > 2 && words[1].Known() &&
        words[1].pieces.front() == "-v") {
      PrintInto(words, frame);
      return Stream{};
    }
  }
  if (!in.output_wanted) {
    // Not computed where nothing reads it; a filter still takes its input.
    if (in.input != nullptr && in.use != nullptr && words[at].Known() &&
        ChangesText(words[at].pieces.front())) {
      *in.use = InputUse::kRead;
    }
    return std::nullopt;
  }
  return Writes(words, at, in);
}

// What a command of known words writes: echo, printf, a filter of known
// input.
std::optional<Stream> Expander::Writes(const std::vector<Field>& words, std::size_t at,
                                       const CommandInput& in) {
  std::vector<std::string> texts;
  for (std::size_t i = at; i < words.size(); ++i) {
    if (!words[i].Known()) return std::nullopt;
    texts.push_back(words[i].pieces.front());
  }
  if (!MayWriteComputedText(texts.front())) return std::nullopt;
  bool cut = false;
  std::optional<Stream> out = CommandWrites(texts, in.input, budget_.Left(), cut);
  if (!out) return std::nullopt;
  if (in.input != nullptr && in.use != nullptr && !WritesItsWords(texts.front())) {
    *in.use = InputUse::kRead;
  }
  if (cut) budget_.Exhaust();
  // echo and printf are charged for what they write beyond their words,
  // which expansion has charged already (printf's widths and reused
  // formats); a filter for all it writes, so that a chain of filters
  // copying its text along stays within the budget.
  std::size_t charged = out->bytes.size();
  if (WritesItsWords(texts.front())) {
    std::size_t own = 0;
    for (const std::string& text : texts) own += text.size();
    charged = charged > own ? charged - own : 0;
  }
  if (!budget_.Take(charged)) return std::nullopt;
  return out;
}

// printf -v name FORMAT ARGS: the text is assigned, not written.
void Expander::PrintInto(const std::vector<Field>& words, Frame& frame) {
  if (!words[2].Known() || !IsName(words[2].pieces.front())) return;
  Variable& var = frame.shell->variables[words[2].pieces.front()];
  std::vector<std::string> printed = {"printf"};
  bool known = true;
  for (std::size_t i = 3; i < words.size(); ++i) {
    if (!words[i].Known()) known = false;
    if (known) printed.push_back(words[i].pieces.front());
  }
  bool cut = false;
  const std::optional<Stream> out =
      known ? CommandWrites(printed, nullptr, budget_.Left(), cut) : std::nullopt;
  if (!out || cut || !budget_.Take(out->bytes.size())) {
    var.state = State::kUnknown;
    return;
  }
  if (var.is_array) {
    var.elements[0] = out->bytes;
  } else {
    var.value = out->bytes;
  }
  var.state = State::kSet;
}

std::optional<Stream> Expander::RunEval(const std::vector<Field>& words, std::size_t from,
                                        Frame& frame) {
  std::vector<std::string> texts;
  bool known = true;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!words[i].Known()) known = false;
    for (const std::string& piece : words[i].pieces) texts.push_back(piece);
  }
  Frame inner = frame;
  inner.depth = frame.depth + 1;
  inner.collected = nullptr;
  if (known) return RunScript(Join(texts, " "), inner);
  // The known stretches of a cut script, each read as a script.
  for (const std::string& text : texts) RunScript(text, inner);
  return std::nullopt;
}

// source FILE and . FILE, in this shell: read when the file is the
// standard input or a process substitution whose text is known.
std::optional<Stream> Expander::RunSource(const std::vector<Field>& words, std::size_t from,
                                          Frame& frame, const CommandInput& in) {
  if (from >= words.size()) return std::nullopt;
  const Stream* script = nullptr;
  if (in.sourced != nullptr && from == 1) {
    script = in.sourced;
  } else if (words[from].Known() && Among(kStandardInputFiles, words[from].pieces.front())) {
    script = in.input;
    if (script != nullptr && in.use != nullptr) *in.use = InputUse::kRead;
  }
  if (script == nullptr) return std::nullopt;
  Frame inner = frame;
  inner.depth = frame.depth + 1;
  inner.collected = nullptr;
  inner.via = script->via;
  return RunScript(script->bytes, inner);
}

std::optional<Stream> Expander::RunShell(const std::vector<Field>& words, std::size_t from,
                                         const std::vector<Field>& inputs, Frame& frame,
                                         bool more_arguments, const CommandInput& in) {
  bool command_mode = false;
  std::size_t i = from;
  for (; i < words.size(); ++i) {
    if (!words[i].Known()) return std::nullopt;
    const std::string& word = words[i].pieces.front();
    if (word == "--" || word == "-") {
      ++i;
      break;
    }
    if (word.size() < 2 || (word[0] != '-' && word[0] != '+')) break;
    if (word[1] == '-') {
      if (ShellLongOptionTakesArgument(word)) ++i;
      continue;
    }
    if (word.find('c') != std::string::npos) command_mode = true;
    if (word.find_first_of("oO") != std::string::npos) ++i;
  }
  Shell child;
  for (const auto& [name, variable] : frame.shell->variables) {
    if (variable.exported) child.variables.emplace(name, variable);
  }
  Frame inner{&child, frame.depth + 1, false, nullptr, frame.via, frame.output_read};
  if (command_mode) {
    if (i >= words.size()) return std::nullopt;
    // The words after the script are $0, $1, …
    child.positionals_known = !more_arguments;
    for (std::size_t arg = i + 2; arg < words.size(); ++arg) {
      if (!words[arg].Known()) {
        child.positionals_known = false;
        break;
      }
      child.positionals.push_back(words[arg].pieces.front());
    }
    if (words[i].Known()) return RunScript(words[i].pieces.front(), inner);
    for (const std::string& piece : words[i].pieces) RunScript(piece, inner);
    return std::nullopt;
  }
  if (i < words.size()) return std::nullopt;  // a script file: not read
  if (inputs.empty() && in.input != nullptr) {
    // The script comes down the pipe.
    if (in.use != nullptr) *in.use = InputUse::kRead;
    inner.via = in.input->via;
    return RunScript(in.input->bytes, inner);
  }
  for (const Field& input : inputs) {
    for (const std::string& piece : input.pieces) RunScript(piece, inner);
  }
  return std::nullopt;
}

void Expander::Unset(const std::vector<Field>& words, Frame& frame) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!words[i].Known()) continue;
    const std::string& word = words[i].pieces.front();
    if (word == "-f") return;
    if (!IsName(word)) continue;
    Variable& var = frame.shell->variables[word];
    var = Variable{};
    var.state = State::kUnset;
  }
}

// read [-r] names <<< text: the line split on blanks, the last name
// taking the rest.
void Expander::Read(const std::vector<Field>& words, const std::vector<Field>& inputs,
                    Frame& frame) {
  bool raw = false;
  std::vector<std::string> names;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!words[i].Known()) return;
    const std::string& word = words[i].pieces.front();
    if (word == "-r") {
      raw = true;
    } else if (IsName(word)) {
      names.push_back(word);
    } else {
      return;
    }
  }
  if (names.empty()) names.push_back("REPLY");
  // Without -r, read takes backslashes as escapes, which are not followed.
  const bool known = inputs.size() == 1 && inputs[0].Known() &&
                     (raw || inputs[0].pieces.front().find('\\') == std::string::npos);
  std::string line = known ? inputs[0].pieces.front() : std::string();
  const std::size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  std::vector<std::string> values = SplitRead(line, names.size());
  for (std::size_t n = 0; n < names.size(); ++n) {
    Variable& var = frame.shell->variables[names[n]];
    var.is_array = false;
    var.state = known ? State::kSet : State::kUnknown;
    var.value = n < values.size() ? values[n] : std::string();
  }
}

std::vector<std::string> Expander::SplitRead(std::string_view line, std::size_t count) {
  std::vector<std::string> values;
  std::size_t pos = line.find_first_not_of(kDefaultIfs);
  while (pos != std::string_view::npos && values.size() + 1 < count) {
    const std::size_t end = line.find_first_of(kDefaultIfs, pos);
    values.emplace_back(line.substr(pos, end - pos));
    pos = end == std::string_view::npos ? end : line.find_first_not_of(kDefaultIfs, end);
  }
  if (pos != std::string_view::npos) {
    std::string_view rest = line.substr(pos);
    while (!rest.empty() && kDefaultIfs.find(rest.back()) != std::string_view::npos) {
      rest.remove_suffix(1);
    }
    values.emplace_back(rest);
  }
  return values;
}

// set -- a b (or set a b): the positional parameters.
void Expander::SetPositionals(const std::vector<Field>& words, Frame& frame) {
  if (words.size() < 2 || !words[1].Known()) return;
  std::size_t from = 1;
  const std::string& first = words[1].pieces.front();
  if (first == "--") {
    from = 2;
  } else if (!first.empty() && (first[0] == '-' || first[0] == '+')) {
    return;
  }
  frame.shell->positionals.clear();
  frame.shell->positionals_known = true;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!words[i].Known()) {
      frame.shell->positionals_known = false;
      return;
    }
    frame.shell->positionals.push_back(words[i].pieces.front());
  }
}

void Expander::Shift(const std::vector<Field>& words, Frame& frame) {
  std::size_t n = 1;
  if (words.size() > 1) {
    if (!words[1].Known() || !IsDigits(words[1].pieces.front()) ||
        words[1].pieces.front().size() > 6) {
      frame.shell->positionals_known = false;
      return;
    }
    n = std::stoul(words[1].pieces.front());
  }
  std::vector<std::string>& args = frame.shell->positionals;
  if (n <= args.size()) args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace ostrel::shell::expanding
