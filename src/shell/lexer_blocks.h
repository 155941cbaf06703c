// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_LEXER_BLOCKS_H_
#define OSTREL_SHELL_LEXER_BLOCKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/syntax.h"

// One script as the lexer reads it (lexer.cpp): the command being built, the
// compound commands open around it (a for loop's head and body among them)
// and the here-documents whose bodies are still to come. Not for use outside
// the lexer.
namespace ostrel::shell::lexing {

// A loop whose head command is not read yet.
constexpr std::size_t kNoLoopHead = static_cast<std::size_t>(-1);

enum class BlockKind : std::uint8_t { kBrace, kParen, kIf, kLoop, kCase, kCount };

// Where a compound command stands in its head: for NAME in WORDS; case WORD
// in PATTERNS). kBody once its commands are read.
enum class Phase : std::uint8_t {
  kBody,
  kLoopName,
  kLoopIn,
  kLoopList,
  kCaseWord,
  kCaseIn,
  kCasePattern,
};

struct Block {
  BlockKind kind;
  Phase phase;
  bool function_body;
  // How many commands the script had when the block opened.
  std::size_t first_command;
  // A for loop over words ("for", not "select" or "for ((…))"): where its
  // head command stands once read, whether its body opened with "do", and
  // whether it is a { } body that its "}" closes.
  bool for_words = false;
  std::size_t loop_head = kNoLoopHead;
  bool has_do = false;
  bool brace_body = false;
};

// A here-document whose body is still to be read, after the current line.
struct PendingHereDoc {
  std::string delimiter;
  bool strip_tabs = false;
  bool quoted = false;
  // Whether its redirection is kept (not inside a script that is thrown
  // away); then it is out[command].redirects[redirect].
  bool attached = false;
  std::size_t command = 0;
  std::size_t redirect = 0;
};

// One script being read: the command being built and the compound commands
// open around it.
struct ScriptState {
  std::vector<Command>* out = nullptr;
  Command current;
  std::vector<Block> blocks;
  std::array<int, static_cast<std::size_t>(BlockKind::kCount)> open{};
  std::vector<PendingHereDoc> here_docs;
  // Function bodies open, and a function defined whose body comes next.
  int function_depth = 0;
  bool function_pending = false;
  bool expect_function_name = false;
  bool after_time = false;
  // A compound command with commands in it has just closed: an operator
  // right after it joins its last command to the next one.
  bool closed = false;
  // Whether the next word may be an assignment: at the start of a command,
  // and among the arguments of export, local, declare, typeset, readonly.
  bool accept_assignments = true;

  bool CurrentEmpty() const {
    return current.words.empty() && current.assignments.empty() && current.redirects.empty() &&
           !current.loop;
  }
  Block* Top() { return blocks.empty() ? nullptr : &blocks.back(); }
  bool TopIs(BlockKind kind, Phase phase) const {
    return !blocks.empty() && blocks.back().kind == kind && blocks.back().phase == phase;
  }

  void End(Joint joint) {
    if (CurrentEmpty() && closed && joint != Joint::kSequence) out->back().joint = joint;
    closed = false;
    if (!CurrentEmpty()) {
      current.joint = joint;
      current.in_function = function_depth > 0 || function_pending;
      function_pending = false;
      out->push_back(std::move(current));
      current = Command{};
    }
    accept_assignments = true;
    after_time = false;
  }

  void Push(BlockKind kind, Phase phase) {
    blocks.push_back(Block{kind, phase, function_pending, out->size()});
    ++open[static_cast<std::size_t>(kind)];
    if (function_pending) {
      ++function_depth;
      function_pending = false;
    }
  }

  // Closes the innermost block of `kind` and every block inside it.
  bool PopTo(BlockKind kind) {
    if (open[static_cast<std::size_t>(kind)] == 0) return false;
    while (!blocks.empty()) {
      const Block block = blocks.back();
      blocks.pop_back();
      --open[static_cast<std::size_t>(block.kind)];
      if (block.function_body) --function_depth;
      CloseLoop(block);
      if (block.kind == kind) {
        closed = out->size() > block.first_command;
        return true;
      }
    }
    return false;
  }

  // ";;", ";&" or ";;&": the clause ends, the next patterns come.
  void EndCaseClause() {
    End(Joint::kSequence);
    if (open[static_cast<std::size_t>(BlockKind::kCase)] == 0) return;
    while (blocks.back().kind != BlockKind::kCase) {
      const Block block = blocks.back();
      blocks.pop_back();
      --open[static_cast<std::size_t>(block.kind)];
      if (block.function_body) --function_depth;
    }
    blocks.back().phase = Phase::kCasePattern;
  }

  // A loop's end was read: its head learns how many commands its body has.
  void CloseLoop(const Block& block) {
    if (block.kind != BlockKind::kLoop || block.loop_head == kNoLoopHead) return;
    LoopHead& head = *(*out)[block.loop_head].loop;
    head.body = out->size() - block.loop_head - 1;
    head.closed = true;
  }

  // A ";", "&" or newline ends the head of a for loop.
  void AfterSeparator(bool newline) {
    Block* top = Top();
    if (top == nullptr || top->kind != BlockKind::kLoop) return;
    if (top->for_words && top->loop_head == kNoLoopHead && out->size() == top->first_command + 1 &&
        out->back().loop) {
      top->loop_head = top->first_command;
    }
    if (top->phase == Phase::kLoopList ||
        (!newline && (top->phase == Phase::kLoopName || top->phase == Phase::kLoopIn))) {
      top->phase = Phase::kBody;
    }
  }
};

}  // namespace ostrel::shell::lexing

#endif  // OSTREL_SHELL_LEXER_BLOCKS_H_
