// SPDX-License-Identifier: Apache-2.0
#include "shell/expand.h"

#include "shell/expander.h"
#include "shell/lexer.h"

namespace ostrel::shell {
namespace expanding {

// Reads the script; gives what it writes on its standard output when
// that is known.
std::optional<Stream> Expander::RunScript(std::string_view source, Frame& frame) {
  if (frame.depth > max_depth_) {
    if (!source.empty()) too_deep_ = true;
    return std::nullopt;
  }
  const Script script = Lex(source);
  if (!script.read_whole) too_deep_ = true;
  return RunCommands(script.commands, 0, script.commands.size(), frame);
}

std::string Expander::Ifs(const Frame& frame) const {
  const auto it = frame.shell->variables.find("IFS");
  if (it == frame.shell->variables.end() || it->second.state != State::kSet) {
    return std::string(kDefaultIfs);
  }
  return it->second.value;
}

}  // namespace expanding

using expanding::Expander;
using expanding::Frame;
using expanding::Shell;

bool ExpandScriptInto(std::string_view source, int max_depth, std::size_t byte_budget,
                      ExpansionSink& sink) {
  Expander expander(max_depth, byte_budget, &sink);
  Shell shell;
  Frame frame{&shell, 0, false, nullptr, {}, false};
  expander.RunScript(source, frame);
  return expander.Complete();
}

std::vector<ExpandedCommand> ExpandScript(std::string_view source) {
  Expander expander(kMaxScriptDepth, ExpansionBudget(source.size()), nullptr);
  Shell shell;
  std::vector<ExpandedCommand> commands;
  Frame frame{&shell, 0, false, &commands, {}, false};
  expander.RunScript(source, frame);
  return commands;
}

}  // namespace ostrel::shell
