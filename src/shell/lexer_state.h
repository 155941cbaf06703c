// SPDX-License-Identifier: Apache-2.0
#ifndef OSTREL_SHELL_LEXER_STATE_H_
#define OSTREL_SHELL_LEXER_STATE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/syntax.h"

// The lexer's own machinery, shared by lexer.cpp (scripts and commands),
// lexer_words.cpp (words, quotes, the start of expansions) and
// lexer_expansions.cpp (${…}, $(…), arithmetic). Not for use outside it.
namespace ostrel::shell::lexing {

// Constructs nested deeper than this ("…", ${…}, $(…), $((…)) in one
// another) are not followed: the reading stops there.
inline constexpr int kMaxDepth = 32;

// What every lexer of one Lex call shares, the lexers of sub-sources
// (arithmetic, here-document bodies) included.
struct Shared {
  // Bytes that look-ahead scans (does this "$((" close with "))"?) may still
  // read. Past it a scan gives up, so that no input makes them quadratic.
  std::size_t scan_budget = 0;
  // Set when nesting went past kMaxDepth: every lexer then stands at its end.
  bool overflow = false;
};

// Where parts are read, which decides what ends them and what is special.
enum class Context : std::uint8_t {
  kWord,         // a command's word: ends at a blank or an operator
  kDouble,       // inside "…": ends at the closing "
  kHereDoc,      // an unquoted here-document body: as "…", but " is a byte
  kOperand,      // a ${…} operand read as a word: ends at }
  kOperandText,  // the operand of ${v-w} and its kin inside "…", as rewritten for its
                 // expansion (OperandSource, StripOperand): as "…", but " is a byte
  kSubscript,    // inside [ ]: ends at the matching ]
  kArith,        // inside $((…)), $[…] or ((…)): as "…", but " is removed
};

// Bytes as int, as Lexer::Peek gives them (-1 at the end).
inline bool IsNameStart(int c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }
inline bool IsNameChar(int c) { return IsNameStart(c) || IsDigit(c); }
inline bool IsSpecialParameter(int c) {
  return c == '@' || c == '*' || c == '#' || c == '?' || c == '-' || c == '$' || c == '!';
}

// $'…' decoded as bash 5.2 decodes it in a UTF-8 locale: the text ends at
// a decoded NUL byte.
std::string DecodeAnsiC(std::string_view text);

struct ScriptState;

class Lexer {
 public:
  // `depth` counts the constructs the source is nested in; `discard` is
  // non-zero when what is read is thrown away (the inside of a $(…), whose
  // text the expander reads again), so that no text is copied for it.
  Lexer(std::string_view source, int depth, Shared& shared, int discard)
      : src_(source), depth_(depth), shared_(shared), discard_(discard) {}

  // Reads commands into `out` up to the end or, for the inside of a command
  // substitution, up to the ")" that closes it (left unread).
  void ParseScript(bool substitution, std::vector<Command>& out);

  // Reads parts up to what ends them in `context` (left unread). In the
  // operand contexts `stop` may add "/" (a pattern before its replacement)
  // or ":" (an offset before its length).
  void ReadParts(Context context, std::vector<WordPart>& parts, char stop = 0);

 private:
  friend class DepthGuard;
  static constexpr int kEnd = -1;

  int Peek(std::size_t ahead = 0) const {
    if (shared_.overflow) return kEnd;
    const std::size_t at = pos_ + ahead;
    return at < src_.size() ? static_cast<unsigned char>(src_[at]) : kEnd;
  }
  bool AtEnd() const { return shared_.overflow || pos_ >= src_.size(); }
  // Nesting went too deep: this lexer and every other one stop.
  void Overflow() {
    shared_.overflow = true;
    pos_ = src_.size();
  }
  void SkipContinuations();
  void SkipBlanks();
  void SkipComment();
  bool StartsWith(std::string_view text) const { return src_.substr(pos_).starts_with(text); }
  bool Keep() const { return discard_ == 0; }

  // --- words and quotes (lexer_words.cpp) ---
  void Backslash(Context context, std::vector<WordPart>& parts);
  void Dollar(Context context, std::vector<WordPart>& parts);
  WordPart SingleQuoted();
  WordPart AnsiC();
  WordPart DoubleQuoted();
  WordPart Backquoted(bool in_double_quotes);

  // --- nested expansions (lexer_expansions.cpp) ---
  WordPart Brace(bool in_double_quotes);
  void BraceBody(Parameter& p, bool in_double_quotes);
  bool ReadName(std::string& name);
  void ReadSubscript(Parameter& p);
  void ReadOperator(Parameter& p, bool in_double_quotes);
  void ReadQuotedOperand(Word& operand);
  std::string OperandSource();
  std::string StripOperand(std::string_view text);
  void SkipOperand(bool in_double_quotes);
  WordPart Substitution();
  WordPart ArithmeticOrSubstitution();
  WordPart BracketArithmetic();
  WordPart ArithmeticSpan(std::size_t from, std::size_t to);
  std::size_t ScanClosing(std::size_t from, char open, char close, bool doubled);
  std::size_t ScanArithmetic(std::size_t from);
  std::size_t ScanBracket(std::size_t from);
  std::size_t SkipQuotedScan(std::size_t at, std::size_t limit) const;
  std::size_t ScanLimit(std::size_t from) const;
  void Charge(std::size_t from, std::size_t to);

  // --- commands (lexer.cpp) ---
  void OnWord(ScriptState& st);
  enum class AssignResult : std::uint8_t { kNone, kAssigned, kWord };
  AssignResult TryAssignment(ScriptState& st, Word& word);
  void ReadArrayElements(std::vector<Word>& elements);
  bool ReservedWord(ScriptState& st, const std::string& text);
  void OpenParen(ScriptState& st);
  bool CloseParen(ScriptState& st, bool substitution);
  bool ArithmeticCommand(ScriptState& st);
  bool FunctionParens();
  void Redirection(ScriptState& st);
  void ReadHereDocs(ScriptState& st);
  void ReadHereDocLine(bool quoted, std::string& line);
  Word HereDocBody(const std::string& body, bool quoted);

  std::string_view src_;
  std::size_t pos_ = 0;
  int depth_;
  Shared& shared_;
  int discard_;
  // The innermost script being read, which takes the here-documents that a
  // command substitution leaves unread.
  ScriptState* script_ = nullptr;
};

// Counts one level of nesting while it lives; past kMaxDepth it stops the
// reading and `ok()` is false.
class DepthGuard {
 public:
  explicit DepthGuard(Lexer& lexer) : lexer_(lexer), ok_(++lexer.depth_ <= kMaxDepth) {
    if (!ok_) lexer_.Overflow();
  }
  ~DepthGuard() { --lexer_.depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  Lexer& lexer_;
  bool ok_;
};

// Part helpers.
WordPart EmptySubstitution();
WordPart TextPart(PartKind kind, std::string text);
// Appends text to the parts, joined to the last part when it is of the same
// kind (literal text runs, or the text of a quoted stretch).
void AppendText(std::vector<WordPart>& parts, PartKind kind, std::string_view text);
// Appends a part, joining literal text to a literal part before it.
void AppendPart(std::vector<WordPart>& parts, WordPart part);

}  // namespace ostrel::shell::lexing

#endif  // OSTREL_SHELL_LEXER_STATE_H_
