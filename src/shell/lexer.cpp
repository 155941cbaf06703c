// SPDX-License-Identifier: Apache-2.0
// Scripts and commands: operators, reserved words, assignments, function
// bodies, redirections and here-documents, as bash 5.2 reads them. The
// words themselves are read in lexer_words.cpp and lexer_expansions.cpp.
#include "shell/lexer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/lexer_blocks.h"
#include "shell/lexer_state.h"
#include "shell/syntax.h"

namespace ostrel::shell {
namespace lexing {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

// Look-ahead scans may read this many times the source, plus a floor.
constexpr std::size_t kScanBudgetFactor = 16;
constexpr std::size_t kScanBudgetFloor = 4096;

// The text of a word made of one unquoted literal part, or null.
const std::string* PlainText(const Word& word) {
  if (word.parts.size() != 1 || word.parts[0].kind != PartKind::kLiteral) return nullptr;
  return &word.parts[0].text;
}

// A word that names the file descriptor of the redirection right after it:
// digits, or {name}.
bool IsDescriptor(const Word& word) {
  const std::string* text = PlainText(word);
  if (text == nullptr || text->empty()) return false;
  if (std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  if (text->size() < 3 || text->front() != '{' || text->back() != '}') return false;
  const std::string_view name = std::string_view(*text).substr(1, text->size() - 2);
  return IsNameStart(name[0]) &&
         std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(c); });
}

bool IsDeclaration(const std::string& name) {
  return name == "export" || name == "local" || name == "declare" || name == "typeset" ||
         name == "readonly";
}

// The delimiter of a here-document after quote removal, and whether any of
// it was quoted.
std::string Delimiter(std::string_view word, bool& quoted) {
  std::string out;
  std::size_t i = 0;
  while (i < word.size()) {
    const char c = word[i];
    if (c == '\\') {
      quoted = true;
      if (i + 1 < word.size() && word[i + 1] != '\n') out += word[i + 1];
      i += 2;
      continue;
    }
    if (c == '$' && i + 1 < word.size() && (word[i + 1] == '\'' || word[i + 1] == '"')) {
      ++i;  // $'…' and $"…" lose the "$"
      continue;
    }
    if (c == '\'') {
      quoted = true;
      std::size_t end = word.find('\'', i + 1);
      if (end == kNpos) end = word.size();
      out.append(word.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (c == '"') {
      quoted = true;
      ++i;
      while (i < word.size() && word[i] != '"') {
        if (word[i] == '\\' && i + 1 < word.size() &&
            std::string_view("$`\"\\\n").find(word[i + 1]) != kNpos) {
          if (word[i + 1] != '\n') out += word[i + 1];
          i += 2;
          continue;
        }
        out += word[i++];
      }
      ++i;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

void Lexer::SkipBlanks() {
  while (!AtEnd()) {
    const char c = src_[pos_];
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == '\\' && Peek(1) == '\n') {
      pos_ += 2;
    } else {
      return;
    }
  }
}

void Lexer::SkipComment() {
  const std::size_t end = src_.find('\n', pos_);
  pos_ = end == kNpos ? src_.size() : end;
}

void Lexer::ParseScript(bool substitution, std::vector<Command>& out) {
  ScriptState st;
  st.out = &out;
  ScriptState* const outer = script_;
  script_ = &st;
  while (true) {
    SkipBlanks();
    if (AtEnd()) break;
    const char c = src_[pos_];
    const int next = Peek(1);
    if (c == '#') {
      SkipComment();
    } else if (c == '\n') {
      ++pos_;
      st.End(Joint::kSequence);
      ReadHereDocs(st);
      st.AfterSeparator(true);
    } else if (c == ';') {
      if (next == ';' || next == '&') {
        pos_ += 2;
        if (next == ';' && Peek() == '&') ++pos_;
        st.EndCaseClause();
      } else {
        ++pos_;
        st.End(Joint::kSequence);
        st.AfterSeparator(false);
      }
    } else if (c == '&') {
      if (next == '&') {
        pos_ += 2;
        st.End(Joint::kAnd);
      } else if (next == '>') {
        Redirection(st);
      } else {
        ++pos_;
        st.End(Joint::kSequence);
        st.AfterSeparator(false);
      }
    } else if (c == '|') {
      if (st.TopIs(BlockKind::kCase, Phase::kCasePattern)) {
        ++pos_;  // between the patterns of a case clause
      } else if (next == '|') {
        pos_ += 2;
        st.End(Joint::kOr);
      } else {
        pos_ += next == '&' ? 2 : 1;
        st.End(Joint::kPipe);
      }
    } else if (c == '(') {
      OpenParen(st);
    } else if (c == ')') {
      if (CloseParen(st, substitution)) break;
    } else if ((c == '<' || c == '>') && next != '(') {
      Redirection(st);
    } else {
      OnWord(st);
    }
  }
  st.End(Joint::kSequence);
  script_ = outer;
  // Here-documents started inside a command substitution and not read
  // there take their bodies after the line of the script around it.
  if (outer != nullptr) {
    for (PendingHereDoc& here_doc : st.here_docs) {
      here_doc.attached = false;
      outer->here_docs.push_back(std::move(here_doc));
    }
  }
}

void Lexer::OnWord(ScriptState& st) {
  Block* top = st.Top();
  const Phase phase = top == nullptr ? Phase::kBody : top->phase;
  const bool collecting = phase == Phase::kCaseWord || phase == Phase::kCasePattern ||
                          phase == Phase::kLoopName || phase == Phase::kLoopList;
  const std::size_t start = pos_;
  Word word;
  bool have_word = false;
  if (!collecting && !st.expect_function_name && st.accept_assignments) {
    switch (TryAssignment(st, word)) {
      case AssignResult::kAssigned:
        return;
      case AssignResult::kWord:
        have_word = true;
        break;
      case AssignResult::kNone:
        break;
    }
  }
  if (!have_word) ReadParts(Context::kWord, word.parts);
  if (pos_ == start) {
    ++pos_;  // not reached: every byte that gets here starts a word
    return;
  }
  if ((Peek() == '<' || Peek() == '>') && IsDescriptor(word)) return;
  const std::string* text = PlainText(word);
  auto is = [text](std::string_view reserved) { return text != nullptr && *text == reserved; };
  Command& cur = st.current;
  if (st.expect_function_name) {
    // function NAME [()]: the name is no command.
    st.expect_function_name = false;
    SkipBlanks();
    if (Peek() == '(') FunctionParens();
    st.function_pending = true;
    return;
  }
  switch (phase) {
    case Phase::kCaseWord:
      cur.words.push_back(std::move(word));
      top->phase = Phase::kCaseIn;
      return;
    case Phase::kCaseIn:
      if (is("in")) {
        st.End(Joint::kSequence);
        top->phase = Phase::kCasePattern;
        return;
      }
      break;
    case Phase::kCasePattern:
      if (st.CurrentEmpty() && is("esac")) {
        st.PopTo(BlockKind::kCase);
        return;
      }
      cur.words.push_back(std::move(word));
      return;
    case Phase::kLoopName:
      top->phase = Phase::kLoopIn;
      if (top->for_words) {
        // The head command holds the loop's name; its words are the list.
        cur.loop = LoopHead{text != nullptr ? *text : std::string()};
        return;
      }
      cur.words.push_back(std::move(word));
      return;
    case Phase::kLoopIn:
      if (top->for_words && is("in")) {
        if (top->loop_head != kNoLoopHead) {
          // for NAME, a newline, then in: the head read so far goes on.
          cur = std::move(st.out->back());
          st.out->pop_back();
          top->loop_head = kNoLoopHead;
        }
        if (!cur.loop) cur.loop = LoopHead{};
        cur.loop->has_list = true;
        top->phase = Phase::kLoopList;
        return;
      }
      if (is("in") || is("do")) {
        st.End(Joint::kSequence);
        if (top->for_words && st.out->size() == top->first_command + 1) {
          top->loop_head = top->first_command;
        }
        top->has_do = is("do");
        top->phase = is("in") ? Phase::kLoopList : Phase::kBody;
        return;
      }
      top->phase = Phase::kBody;
      break;
    case Phase::kLoopList:
      cur.words.push_back(std::move(word));
      return;
    case Phase::kBody:
      break;
  }
  if (st.CurrentEmpty() && text != nullptr) {
    if (st.after_time && *text == "-p") {
      st.after_time = false;
      return;
    }
    if (ReservedWord(st, *text)) return;
  }
  st.after_time = false;
  const bool declaration = text != nullptr && IsDeclaration(*text);
  cur.words.push_back(std::move(word));
  if (cur.words.size() == 1) st.accept_assignments = declaration;
}

bool Lexer::ReservedWord(ScriptState& st, const std::string& text) {
  Block* top = st.Top();
  if (text == "{") {
    // for NAME in WORDS; { …; }: the braces are the loop's body.
    if (top != nullptr && top->for_words && top->loop_head != kNoLoopHead && !top->has_do &&
        st.out->size() == top->loop_head + 1) {
      top->brace_body = true;
    }
    st.Push(BlockKind::kBrace, Phase::kBody);
  } else if (text == "}") {
    if (st.PopTo(BlockKind::kBrace) && st.Top() != nullptr && st.Top()->brace_body) {
      st.PopTo(BlockKind::kLoop);
    }
  } else if (text == "do") {
    if (top != nullptr && top->kind == BlockKind::kLoop) top->has_do = true;
  } else if (text == "if") {
    st.Push(BlockKind::kIf, Phase::kBody);
  } else if (text == "fi") {
    st.PopTo(BlockKind::kIf);
  } else if (text == "while" || text == "until") {
    st.Push(BlockKind::kLoop, Phase::kBody);
  } else if (text == "for" || text == "select") {
    st.Push(BlockKind::kLoop, Phase::kLoopName);
    st.Top()->for_words = text == "for";
  } else if (text == "done") {
    st.PopTo(BlockKind::kLoop);
  } else if (text == "case") {
    st.Push(BlockKind::kCase, Phase::kCaseWord);
  } else if (text == "esac") {
    st.PopTo(BlockKind::kCase);
  } else if (text == "time") {
    st.after_time = true;
  } else if (text == "function") {
    st.expect_function_name = true;
  } else if (text != "then" && text != "else" && text != "elif" && text != "!" &&
             text != "coproc") {
    return false;
  }
  return true;
}

Lexer::AssignResult Lexer::TryAssignment(ScriptState& st, Word& word) {
  const std::size_t start = pos_;
  if (pos_ >= src_.size() || !IsNameStart(src_[pos_])) return AssignResult::kNone;
  std::size_t end = pos_ + 1;
  while (end < src_.size() && IsNameChar(src_[end])) ++end;
  shell::Assignment a;
  a.name.assign(src_.substr(pos_, end - pos_));
  pos_ = end;
  auto at_equals = [this] { return Peek() == '=' || (Peek() == '+' && Peek(1) == '='); };
  if (Peek() == '[') {
    // name[…] is read to its "]" as bash does where an assignment may
    // stand, blanks and all; without "=" after it, it is a word.
    ++pos_;
    ReadParts(Context::kSubscript, a.subscript.parts);
    const bool closed = Peek() == ']';
    if (closed) ++pos_;
    if (!closed || !at_equals()) {
      AppendText(word.parts, PartKind::kLiteral, a.name + "[");
      for (WordPart& part : a.subscript.parts) AppendPart(word.parts, std::move(part));
      if (closed) AppendText(word.parts, PartKind::kLiteral, "]");
      ReadParts(Context::kWord, word.parts);
      return AssignResult::kWord;
    }
    a.has_subscript = true;
  } else if (!at_equals()) {
    pos_ = start;
    return AssignResult::kNone;
  }
  if (Peek() == '+') {
    a.append = true;
    ++pos_;
  }
  ++pos_;  // =
  if (Peek() == '(') {
    ++pos_;
    a.is_array = true;
    ReadArrayElements(a.elements);
  } else {
    ReadParts(Context::kWord, a.value.parts);
  }
  st.current.assignments.push_back(std::move(a));
  return AssignResult::kAssigned;
}

// The words of name=(…) up to its ")": blanks, newlines and comments
// between them; [key]=value read to its "]" as bash does.
void Lexer::ReadArrayElements(std::vector<Word>& elements) {
  while (true) {
    while (!AtEnd()) {
      const char c = src_[pos_];
      if (c == ' ' || c == '\t' || c == '\n') {
        ++pos_;
      } else if (c == '\\' && Peek(1) == '\n') {
        pos_ += 2;
      } else if (c == '#') {
        SkipComment();
      } else {
        break;
      }
    }
    if (AtEnd()) return;
    if (src_[pos_] == ')') {
      ++pos_;
      return;
    }
    const std::size_t start = pos_;
    Word element;
    if (src_[pos_] == '[') {
      ++pos_;
      std::vector<WordPart> key;
      ReadParts(Context::kSubscript, key);
      AppendText(element.parts, PartKind::kLiteral, "[");
      for (WordPart& part : key) AppendPart(element.parts, std::move(part));
      if (Peek() == ']') {
        ++pos_;
        AppendText(element.parts, PartKind::kLiteral, "]");
      }
    }
    ReadParts(Context::kWord, element.parts);
    if (pos_ == start) {
      ++pos_;  // an operator bash rejects here: skipped
      continue;
    }
    elements.push_back(std::move(element));
  }
}

void Lexer::OpenParen(ScriptState& st) {
  if (st.TopIs(BlockKind::kCase, Phase::kCasePattern)) {
    ++pos_;  // "(" before the patterns of a case clause
    return;
  }
  if (st.CurrentEmpty()) {
    if (Peek(1) == '(' && ArithmeticCommand(st)) return;
    ++pos_;
    st.Push(BlockKind::kParen, Phase::kBody);
    return;
  }
  const Command& cur = st.current;
  const bool name_only = cur.words.size() == 1 && cur.assignments.empty() &&
                         cur.redirects.empty() && PlainText(cur.words[0]) != nullptr;
  if (name_only && FunctionParens()) {
    // name () body: the name is no command.
    st.current = Command{};
    st.End(Joint::kSequence);
    st.function_pending = true;
    return;
  }
  st.End(Joint::kSequence);
  ++pos_;
  st.Push(BlockKind::kParen, Phase::kBody);
}

// At ")": closes a case clause's patterns, a subshell, or the command
// substitution being read (true, left unread).
bool Lexer::CloseParen(ScriptState& st, bool substitution) {
  if (st.TopIs(BlockKind::kCase, Phase::kCasePattern)) {
    ++pos_;
    st.End(Joint::kSequence);
    st.Top()->phase = Phase::kBody;
    return false;
  }
  st.End(Joint::kSequence);
  if (st.PopTo(BlockKind::kParen)) {
    ++pos_;
    return false;
  }
  if (substitution) return true;
  ++pos_;  // a stray ")"
  return false;
}

// At "(" followed by blanks and ")": consumes them.
bool Lexer::FunctionParens() {
  std::size_t i = pos_ + 1;
  while (i < src_.size() && (src_[i] == ' ' || src_[i] == '\t')) ++i;
  if (i >= src_.size() || src_[i] != ')') return false;
  pos_ = i + 1;
  return true;
}

// At "((" where a command starts: ((expr)) when it closes with "))".
bool Lexer::ArithmeticCommand(ScriptState& st) {
  const std::size_t from = pos_ + 2;
  const std::size_t close = ScanArithmetic(from);
  if (close == kNpos) return false;
  Word word;
  word.parts.push_back(ArithmeticSpan(from, close));
  st.current.words.push_back(std::move(word));
  st.accept_assignments = false;
  pos_ = close + 2;
  Block* top = st.Top();
  if (top != nullptr && top->kind == BlockKind::kLoop && top->phase == Phase::kLoopName) {
    top->phase = Phase::kBody;  // for ((…))
  }
  return true;
}

void Lexer::Redirection(ScriptState& st) {
  RedirectKind kind = RedirectKind::kOutput;
  bool here_doc = false;
  bool strip_tabs = false;
  struct Operator {
    std::string_view text;
    RedirectKind kind;
  };
  static constexpr Operator kOperators[] = {
      {"&>>", RedirectKind::kOutput},      {"&>", RedirectKind::kOutput},
      {"<<<", RedirectKind::kHereString},  {"<<-", RedirectKind::kHereDocument},
      {"<<", RedirectKind::kHereDocument}, {"<>", RedirectKind::kInput},
      {"<&", RedirectKind::kInput},        {"<", RedirectKind::kInput},
      {">>", RedirectKind::kOutput},       {">|", RedirectKind::kOutput},
      {">&", RedirectKind::kOutput},       {">", RedirectKind::kOutput},
  };
  for (const Operator& op : kOperators) {
    if (!StartsWith(op.text)) continue;
    kind = op.kind;
    here_doc = kind == RedirectKind::kHereDocument;
    strip_tabs = op.text == "<<-";
    pos_ += op.text.size();
    break;
  }
  SkipBlanks();
  if (AtEnd()) return;
  const char c = src_[pos_];
  if (c == '\n' || c == '|' || c == '&' || c == ';' || c == '(' || c == ')' ||
      ((c == '<' || c == '>') && Peek(1) != '(')) {
    return;  // no target word: bash rejects it, it is left out
  }
  Redirect redirect;
  redirect.kind = kind;
  if (here_doc) {
    const std::size_t start = pos_;
    std::vector<WordPart> ignored;
    ReadParts(Context::kWord, ignored);
    PendingHereDoc pending;
    pending.delimiter = Delimiter(src_.substr(start, pos_ - start), pending.quoted);
    pending.strip_tabs = strip_tabs;
    pending.attached = Keep();
    pending.command = st.out->size();
    pending.redirect = st.current.redirects.size();
    if (pending.quoted) redirect.word.parts.push_back(TextPart(PartKind::kQuoted, ""));
    st.here_docs.push_back(std::move(pending));
  } else {
    ReadParts(Context::kWord, redirect.word.parts);
  }
  st.current.redirects.push_back(std::move(redirect));
}

// After a newline: the bodies of the here-documents of the line, in order.
void Lexer::ReadHereDocs(ScriptState& st) {
  std::vector<PendingHereDoc> here_docs = std::move(st.here_docs);
  st.here_docs.clear();
  std::string line;
  for (const PendingHereDoc& here_doc : here_docs) {
    const bool keep = here_doc.attached && Keep();
    std::string body;
    while (!AtEnd()) {
      line.clear();
      ReadHereDocLine(here_doc.quoted, line);
      std::string_view text = line;
      if (here_doc.strip_tabs) {
        const std::size_t first = text.find_first_not_of('\t');
        text.remove_prefix(first == kNpos ? text.size() : first);
      }
      if (text == here_doc.delimiter) break;
      if (keep) {
        body.append(text);
        body += '\n';
      }
    }
    if (!keep || here_doc.command >= st.out->size()) continue;
    Command& command = (*st.out)[here_doc.command];
    if (here_doc.redirect >= command.redirects.size()) continue;
    command.redirects[here_doc.redirect].word = HereDocBody(body, here_doc.quoted);
  }
}

// One line of a here-document, its newline read; in an unquoted one a
// backslash-newline joins the next line to it.
void Lexer::ReadHereDocLine(bool quoted, std::string& line) {
  while (!AtEnd()) {
    const char c = src_[pos_];
    if (c == '\n') {
      ++pos_;
      return;
    }
    if (!quoted && c == '\\' && pos_ + 1 < src_.size()) {
      if (src_[pos_ + 1] != '\n') {
        line += c;
        line += src_[pos_ + 1];
      }
      pos_ += 2;
      continue;
    }
    line += c;
    ++pos_;
  }
}

Word Lexer::HereDocBody(const std::string& body, bool quoted) {
  Word word;
  if (quoted) {
    word.parts.push_back(TextPart(PartKind::kQuoted, body));
    return word;
  }
  DepthGuard guard(*this);
  if (!guard.ok()) {
    word.parts.push_back(TextPart(PartKind::kCommandSubstitution, ""));
    return word;
  }
  Lexer inner(body, depth_, shared_, discard_);
  inner.ReadParts(Context::kHereDoc, word.parts);
  return word;
}

}  // namespace lexing

Script Lex(std::string_view source) {
  lexing::Shared shared;
  shared.scan_budget = lexing::kScanBudgetFactor * source.size() + lexing::kScanBudgetFloor;
  lexing::Lexer lexer(source, 0, shared, 0);
  Script script;
  lexer.ParseScript(false, script.commands);
  script.read_whole = !shared.overflow && shared.scan_budget > 0;
  return script;
}

}  // namespace ostrel::shell
