// SPDX-License-Identifier: Apache-2.0
// The expander's words against bash's own. Commands made only of literals
// (quotes, escapes, $'…', braces, assignments and the expansions of their
// values, arithmetic, the empty positional parameters) are run by bash,
// which prints each word it gives printf, and compared with the fields that
// ExpandScript gives the same command.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "shell/expand.h"
#include "temp_dir.h"

namespace ostrel::shell {
namespace {

using Words = std::vector<std::string>;

constexpr const char* kBash = "/bin/bash";
// The oldest bash whose words the tests hold, as "major.minor" (compared as
// text, which serves while both have one digit).
constexpr std::string_view kOracleVersion = "5.2";
// The bytes bash prints between the cases, and before a case's exit status.
constexpr char kCaseEnd = '\1';
constexpr char kStatusMark = '\2';
// The command every case ends with; its first two words are not compared.
constexpr std::string_view kPrintf = "printf '%s\\0' ";
constexpr std::size_t kPrintfWords = 2;
// Every printf ends with this word, so that a command whose other words all
// vanish still prints something and "no word" differs from "one empty word".
constexpr std::string_view kLastWord = ".";
// Where our fields are cut, in the words shown on a mismatch.
constexpr std::string_view kCutMark = "\x1e";
// Generated cases that differ shown in full; the rest are only counted.
constexpr int kGeneratedShown = 25;

// A word as a C string literal would write it, so that spaces, control bytes
// and non-ASCII bytes can be told apart; a cut field shows <cut> at each cut.
std::string Escaped(std::string_view word) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t k = 0; k < word.size(); ++k) {
    const auto byte = static_cast<unsigned char>(word[k]);
    if (word.substr(k, kCutMark.size()) == kCutMark) {
      out += "<cut>";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out + "\"";
}

std::string Shown(const Words& words) {
  std::string out = "{";
  for (const std::string& word : words) out += " " + Escaped(word);
  return out + " }";
}

// The words of the last command that ExpandScript gives, past printf and its
// format; a cut field is its pieces joined by kCutMark.
Words OurWords(std::string_view source) {
  const std::vector<ExpandedCommand> commands = ExpandScript(source);
  if (commands.empty()) return {"<no command>"};
  const std::vector<Field>& fields = commands.back().words;
  Words out;
  for (std::size_t k = kPrintfWords; k < fields.size(); ++k) {
    std::string word;
    for (std::size_t p = 0; p < fields[k].pieces.size(); ++p) {
      if (p > 0) word += kCutMark;
      word += fields[k].pieces[p];
    }
    if (fields[k].pieces.empty()) word = kCutMark;
    out.push_back(std::move(word));
  }
  return out;
}

// What bash made of one case: the words printf printed, and whether the case
// ran (a case bash rejects is a fault of the generator, not of the expander).
struct BashCase {
  Words words;
  bool ran = false;
  std::string output;
};

// Runs every case in one bash, each in a subshell of its own so that no
// assignment leaks into the next, with no environment but a UTF-8 locale
// (the locale decides what $'\u00e9' gives), in an empty directory so that
// nothing could match a glob.
std::vector<BashCase> RunInBash(const std::vector<std::string>& sources, std::string& problem) {
  const testing::TempDir directory;
  std::string script = "cd '" + directory.path().string() + "' || exit 1\n";
  for (const std::string& source : sources) {
    script += "(\n" + source + "\n) 2>&1\nprintf '\\2%d\\1' \"$?\"\n";
  }
  const testing::ProcessResult result =
      testing::RunProcess("env", {"-i", "LC_ALL=C.UTF-8", kBash, "--norc", "--noprofile"}, script);
  problem = result.problem + result.err;
  std::vector<BashCase> cases;
  std::size_t start = 0;
  for (std::size_t end; (end = result.out.find(kCaseEnd, start)) != std::string::npos;
       start = end + 1) {
    const std::string_view text = std::string_view(result.out).substr(start, end - start);
    const std::size_t mark = text.rfind(kStatusMark);
    BashCase bash_case;
    bash_case.output = std::string(text.substr(0, mark));
    bash_case.ran = mark != std::string_view::npos && text.substr(mark + 1) == "0";
    std::size_t word_start = 0;
    for (std::size_t word_end;
         (word_end = bash_case.output.find('\0', word_start)) != std::string::npos;
         word_start = word_end + 1) {
      bash_case.words.push_back(bash_case.output.substr(word_start, word_end - word_start));
    }
    bash_case.ran = bash_case.ran && word_start == bash_case.output.size();
    cases.push_back(std::move(bash_case));
  }
  return cases;
}

// One command to compare: assignment commands, then printf with these
// words (each a word as written, or a few of them) and kLastWord. An
// assignment command ending in a newline is not followed by "; ".
struct Case {
  std::vector<std::string> assignments;
  Words words;

  std::string Source() const {
    std::string source;
    for (const std::string& command : assignments) {
      source += command + (command.ends_with('\n') ? "" : "; ");
    }
    source += kPrintf;
    for (const std::string& word : words) source += word + " ";
    return source + std::string(kLastWord);
  }
};

// How ExpandScript did on one case against bash.
struct Outcome {
  bool differs = false;
  bool cut = false;  // some field of ours is cut
  std::string report;
};

Outcome Compare(const Case& c, const BashCase& bash) {
  if (!bash.ran)
    return {true, false, "bash rejects a generated case:\n" + c.Source() + "\n" + bash.output};
  const Words ours = OurWords(c.Source());
  if (ours == bash.words) return {};
  const bool cut = std::any_of(ours.begin(), ours.end(), [](const std::string& word) {
    return word.find(kCutMark) != std::string::npos;
  });
  return {true, cut, c.Source() + "\nbash: " + Shown(bash.words) + "\nours: " + Shown(ours)};
}

std::vector<BashCase> RunInBash(const std::vector<Case>& cases, std::string& problem) {
  std::vector<std::string> sources;
  for (const Case& c : cases) sources.push_back(c.Source());
  return RunInBash(sources, problem);
}

// Cases one part smaller: each word alone, or one assignment command left
// out when `drop_assignments`.
std::vector<Case> Smaller(const Case& c, bool drop_assignments) {
  std::vector<Case> out;
  if (c.words.size() > 1) {
    for (const std::string& word : c.words) out.push_back({c.assignments, {word}});
  }
  for (std::size_t k = 0; drop_assignments && k < c.assignments.size(); ++k) {
    Case fewer = c;
    fewer.assignments.erase(fewer.assignments.begin() + static_cast<std::ptrdiff_t>(k));
    out.push_back(std::move(fewer));
  }
  return out;
}

// The smallest part of a differing case that still differs in the same way.
// A left-out assignment makes its variable unknown, and so cuts the words
// that use it: assignments are left out only while ours has no cut, and a
// smaller case counts only while it has none either.
std::string SmallestDiffering(Case c, const Outcome& outcome) {
  std::string report;
  for (std::vector<Case> smaller = Smaller(c, !outcome.cut); !smaller.empty();
       smaller = Smaller(c, !outcome.cut)) {
    std::string problem;
    const std::vector<BashCase> bash = RunInBash(smaller, problem);
    bool found = false;
    for (std::size_t k = 0; k < smaller.size() && k < bash.size() && !found; ++k) {
      if (!bash[k].ran) continue;
      const Outcome part = Compare(smaller[k], bash[k]);
      if (!part.differs || part.cut != outcome.cut) continue;
      c = smaller[k];
      report = part.report;
      found = true;
    }
    if (!found) break;
  }
  return report;
}

// Compares every case with bash; each of the first `shown` that differ is
// shown with the smallest part of it that still differs.
void ExpectSameAsBash(const std::vector<Case>& cases, int shown) {
  if (access(kBash, X_OK) != 0) GTEST_SKIP() << kBash << " is not here";
  // The words are bash 5.2's (macOS's /bin/bash is 3.2, without ${v^^}).
  const testing::ProcessResult version = testing::RunProcess(
      kBash, {"--norc", "--noprofile", "-c", "echo \"${BASH_VERSINFO[0]}.${BASH_VERSINFO[1]}\""},
      "");
  if (version.out < kOracleVersion) GTEST_SKIP() << kBash << " is bash " << version.out;
  std::string problem;
  const std::vector<BashCase> bash = RunInBash(cases, problem);
  ASSERT_EQ(bash.size(), cases.size())
      << "bash stopped at case:\n"
      << cases[std::min(bash.size(), cases.size() - 1)].Source() << "\n"
      << problem;
  int differing = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Outcome outcome = Compare(cases[k], bash[k]);
    if (!outcome.differs || ++differing > shown) continue;
    const std::string smallest = bash[k].ran ? SmallestDiffering(cases[k], outcome) : "";
    ADD_FAILURE() << "case " << k << ":\n"
                  << outcome.report
                  << (smallest.empty() ? "" : "\nsmallest part that differs:\n" + smallest);
  }
  EXPECT_EQ(differing, 0) << "cases differ, of " << cases.size();
}

// The bytes a word may hold as written, outside quotes.
constexpr std::string_view kUrlBytes =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./:-_=@";
// Units of text that only quotes, escapes or $'…' can write. Each unit is one
// character, so that no multi-byte character is split between two renderings.
constexpr std::string_view kQuotedOnlyUnits[] = {
    " ", "'", "\"", "$", "\\", "*", "?", "[", "{",  "}",  ",",        "#",           ";",
    "&", "|", "<",  ">", "(",  ")", "~", "`", "\t", "\n", "\xc3\xa9", "\xe2\x98\xba"};
constexpr std::string_view kGlobBytes = "*?[";
// How $'…' writes the characters beyond ASCII among those units.
struct AnsiCCode {
  std::string_view unit;
  std::string_view codes[3];
};
constexpr AnsiCCode kAnsiCCodes[] = {
    {"\xc3\xa9", {"\\u00e9", "\\u00E9", "\\xc3\\xa9"}},
    {"\xe2\x98\xba", {"\\u263a", "\\U0000263A", "\\xe2\\x98\\xba"}},
    {"\n", {"\\n", "\\012", "\\x0a"}},
    {"\t", {"\\t", "\\011", "\\x09"}},
    {"'", {"\\'", "\\047", "\\x27"}},
    {"\\", {"\\\\", "\\134", "\\x5c"}},
};
// Bytes that a backslash keeps inside double quotes: the backslash goes.
constexpr std::string_view kDoubleQuoteEscaped = "$`\"\\";

constexpr std::string_view kArithmeticNumbers[] = {
    "0",   "1",   "2",     "3",     "7",    "12",    "99",    "0x1f", "0X1F",
    "017", "010", "16#ff", "2#101", "8#17", "36#Zz", "10#09", "64#_@"};
constexpr std::string_view kArithmeticOperators[] = {
    "+", "-", "*", "<", "<=", ">", ">=", "==", "!=", "&&", "||", "&", "|", "^"};
// Operators whose right side the generator keeps a small positive literal,
// so that no case divides by zero or raises to a negative power.
constexpr std::string_view kArithmeticSmallRight[] = {"/", "%", "**", "<<", ">>"};

constexpr std::string_view kBraceSequences[] = {"{1..3}",    "{3..1}",   "{a..c}",  "{c..a}",
                                                "{1..5..2}", "{01..03}", "{-1..1}", "{x..z..2}"};

// Which variables one case assigns, and the values of the string ones.
struct Variables {
  bool v = false, w = false, u = false, i = false, j = false, a = false, n = false;
  std::string v_value, w_value;
};

// Cases of the form `<assignments>; printf '%s\0' W… .`, the same for the
// same seed on every machine (only the engine's own output is used).
class CaseGenerator {
 public:
  explicit CaseGenerator(std::uint32_t seed) : random_(seed) {}

  Case Next() {
    vars_ = {};
    Case c{Assignments(), {}};
    const int words = 1 + Below(4);
    for (int k = 0; k < words; ++k) c.words.push_back(Word());
    return c;
  }

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }
  char UrlByte() { return kUrlBytes[Below(static_cast<int>(kUrlBytes.size()))]; }

  // Text of URL bytes only; `slash` false for the operands of ${…}, where
  // a slash would end a pattern.
  std::string UrlText(int max_length, bool slash = true) {
    std::string text;
    const int length = 1 + Below(max_length);
    for (int k = 0; k < length; ++k) {
      const char byte = UrlByte();
      text += byte == '/' && !slash ? '.' : byte;
    }
    return text;
  }

  // Raw text as units: mostly URL bytes, some that need quoting.
  // `globs` false for values that are later expanded outside quotes, where
  // a glob byte would be matched against file names.
  std::vector<std::string> RawUnits(int max_length, bool globs = true) {
    std::vector<std::string> units;
    const int length = 1 + Below(max_length);
    while (static_cast<int>(units.size()) < length) {
      std::string unit = OneIn(3) ? std::string(Pick(kQuotedOnlyUnits)) : std::string(1, UrlByte());
      if (globs || kGlobBytes.find(unit) == std::string_view::npos) units.push_back(unit);
    }
    return units;
  }

  // Writes raw units, outside double quotes, as a mix of plain text, single
  // quotes, double quotes, backslashes and $'…', each taking a few units.
  std::string Literal(const std::vector<std::string>& units) {
    std::string out;
    for (std::size_t k = 0; k < units.size();) {
      const std::size_t count = std::min<std::size_t>(1 + Below(4), units.size() - k);
      out += Chunk({units.begin() + static_cast<std::ptrdiff_t>(k),
                    units.begin() + static_cast<std::ptrdiff_t>(k + count)});
      k += count;
    }
    return out;
  }

  std::string Chunk(const std::vector<std::string>& units) {
    bool plain = true, has_quote = false;
    for (const std::string& unit : units) {
      plain = plain && unit.size() == 1 && kUrlBytes.find(unit[0]) != std::string_view::npos;
      has_quote = has_quote || unit == "'";
    }
    switch (Below(5)) {
      case 0:
        if (plain) return Joined(units);
        [[fallthrough]];
      case 1:
        if (!has_quote) return "'" + Joined(units) + "'";
        [[fallthrough]];
      case 2:
        return "\"" + DoubleQuoted(units) + "\"";
      case 3:
        return Backslashed(units);
      default:
        return AnsiC(units);
    }
  }

  static std::string Joined(const std::vector<std::string>& units) {
    std::string out;
    for (const std::string& unit : units) out += unit;
    return out;
  }

  // The inside of double quotes; a backslash-newline, which bash removes,
  // now and then.
  std::string DoubleQuoted(const std::vector<std::string>& units) {
    std::string out;
    for (const std::string& unit : units) {
      if (unit.size() == 1 && kDoubleQuoteEscaped.find(unit[0]) != std::string_view::npos) {
        out += '\\';
      }
      out += unit;
      if (OneIn(12)) out += "\\\n";
    }
    return out;
  }

  // Each unit after a backslash; a newline cannot be (a backslash-newline
  // vanishes), so it is single-quoted. A backslash-newline comes only before
  // a unit, so that no word ends in one and runs on into the next line.
  std::string Backslashed(const std::vector<std::string>& units) {
    std::string out;
    for (const std::string& unit : units) {
      if (OneIn(12)) out += "\\\n";
      out += unit == "\n" ? "'\n'" : "\\" + unit;
    }
    return out;
  }

  std::string AnsiC(const std::vector<std::string>& units) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out = "$'";
    for (const std::string& unit : units) {
      const AnsiCCode* code = nullptr;
      for (const AnsiCCode& candidate : kAnsiCCodes) {
        if (candidate.unit == unit) code = &candidate;
      }
      if (code != nullptr) {
        out += Pick(code->codes);
        continue;
      }
      const auto byte = static_cast<unsigned char>(unit[0]);
      switch (Below(4)) {
        case 0:
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
          break;
        case 1:
          out += "\\";
          out += static_cast<char>('0' + (byte >> 6));
          out += static_cast<char>('0' + ((byte >> 3) & 7));
          out += static_cast<char>('0' + (byte & 7));
          break;
        default:
          out += unit;
      }
    }
    return out + "'";
  }

  std::vector<std::string> Assignments() {
    std::vector<std::string> parts;
    if (OneIn(2)) {
      vars_.v = true;
      vars_.v_value = UrlText(12);
      parts.push_back("v=" + Literal(Units(vars_.v_value)));
    }
    if (OneIn(3)) {
      vars_.w = true;
      vars_.w_value = UrlText(5) + (OneIn(2) ? " " + UrlText(5) : "");
      parts.push_back("w=" + Literal(Units(vars_.w_value)));
    }
    if (OneIn(2)) {
      vars_.u = true;
      constexpr std::string_view kEmpty[] = {"u=", "u=''", "unset u"};
      parts.push_back(std::string(Pick(kEmpty)));
    }
    if (OneIn(2)) {
      vars_.i = true;
      parts.push_back("i=" + std::to_string(Below(20)));
    }
    if (OneIn(3)) {
      vars_.j = true;
      constexpr std::string_view kValues[] = {"0x1f", "017", "2#11", "'7'", "\"1\"2"};
      parts.push_back("j=" + std::string(Pick(kValues)));
    }
    if (OneIn(3)) {
      vars_.a = true;
      std::string array = "a=(";
      const int count = 1 + Below(4);
      for (int k = 0; k < count; ++k) array += (k ? " " : "") + Literal(RawUnits(4, false));
      parts.push_back(array + ")");
    }
    if (OneIn(4)) {
      vars_.n = true;
      parts.push_back("n=(3 1 4)");
    }
    if (OneIn(8)) {
      constexpr std::string_view kPositionals[] = {"set -- p 'q r'", "set -- ''", "set --",
                                                   "set -- a b c; shift"};
      parts.push_back(std::string(Pick(kPositionals)));
    }
    // Assignments side by side in one command, or commands of their own,
    // which alone may be exported; unset and set stand alone.
    std::vector<std::string> commands;
    const auto plain_assignment = [](std::string_view command) {
      return !command.starts_with("set") && !command.starts_with("unset") &&
             !command.starts_with("export");
    };
    for (const std::string& part : parts) {
      const bool assignment = plain_assignment(part);
      if (assignment && !commands.empty() && plain_assignment(commands.back()) && OneIn(3)) {
        if (commands.back().ends_with('\n')) commands.back().pop_back();
        commands.back() += " " + part;
      } else {
        commands.push_back(assignment && OneIn(10) ? "export " + part : part);
      }
      if (OneIn(2)) commands.back() += '\n';
    }
    return commands;
  }

  static std::vector<std::string> Units(std::string_view text) {
    std::vector<std::string> units;
    for (char byte : text) units.emplace_back(1, byte);
    return units;
  }

  // One printf argument: a few pieces side by side outside quotes. A bare
  // $name is braced when the next piece would run into its name.
  std::string Word() {
    std::vector<Piece> pieces;
    int braces = 0;
    const int count = 1 + Below(4);
    for (int k = 0; k < count; ++k) {
      switch (Below(7)) {
        case 0:
        case 1:
          pieces.push_back({Literal(RawUnits(5))});
          break;
        case 2:
          pieces.push_back({"\"" + Joined(DoubleQuotedPieces()) + "\""});
          break;
        case 3:
          pieces.push_back(Parameter(false));
          break;
        case 4:
          pieces.push_back({Arithmetic(false)});
          break;
        case 5:
          if (braces++ < 2) {
            pieces.push_back({Brace(2)});
            break;
          }
          [[fallthrough]];
        default:
          pieces.push_back(Positional(false));
      }
    }
    return Joined(pieces);
  }

  // A piece of a word; `braced` is the form to use when the next piece
  // starts with a byte that would lengthen a bare $name.
  struct Piece {
    Piece(std::string text_in, std::string braced_in = "")
        : text(std::move(text_in)), braced(std::move(braced_in)) {}
    std::string text;
    std::string braced;
  };

  static std::string Joined(const std::vector<Piece>& pieces) {
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const bool runs_on = k + 1 < pieces.size() && !pieces[k + 1].text.empty() &&
                           NameOrBrace(pieces[k + 1].text[0]);
      out += runs_on && !pieces[k].braced.empty() ? pieces[k].braced : pieces[k].text;
    }
    return out;
  }

  static bool NameOrBrace(char byte) {
    return byte == '_' || byte == '{' || byte == '[' || (byte >= '0' && byte <= '9') ||
           (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  }

  // What a word holds inside double quotes: text, expansions, arithmetic and
  // the positional parameters.
  std::vector<Piece> DoubleQuotedPieces() {
    std::vector<Piece> pieces;
    const int count = 1 + Below(3);
    for (int k = 0; k < count; ++k) {
      switch (Below(5)) {
        case 0:
        case 1:
          pieces.push_back({DoubleQuoted(RawUnits(5))});
          break;
        case 2:
          pieces.push_back(Parameter(true));
          break;
        case 3:
          pieces.push_back({Arithmetic(true)});
          break;
        default:
          pieces.push_back(Positional(true));
      }
    }
    return pieces;
  }

  Piece Positional(bool in_double_quotes) {
    constexpr std::string_view kForms[] = {"${1}",   "${2}",    "${*}",    "${@}",  "${#}",
                                           "${@:-}", "${1:-d}", "${*:+x}", "${#*}", "${@:-d e}"};
    constexpr std::string_view kBare[] = {"$@", "$*", "$#", "$1", "$2"};
    if (!in_double_quotes && OneIn(4)) return {OneIn(2) ? "\"$@\"" : "\"$*\""};
    if (OneIn(2)) return {std::string(Pick(kForms))};
    const std::string bare(Pick(kBare));
    return {bare, "${" + bare.substr(1) + "}"};
  }

  // A ${…} operand: a default, a replacement. No "}" and no "/" in it.
  std::string Operand() {
    std::string out;
    const int count = Below(3);
    for (int k = 0; k < count; ++k) {
      switch (Below(5)) {
        case 0:
          out += "'" + UrlText(3, false) + (OneIn(3) ? " x" : "") + "'";
          break;
        case 1:
          out += "\"" + UrlText(3, false) + "\"";
          break;
        case 2:
          out += "\\" + UrlText(1, false);
          break;
        case 3:
          if (vars_.v) {
            out += OneIn(2) ? "${v}" : "$v";
            break;
          }
          [[fallthrough]];
        default:
          out += UrlText(3, false);
      }
    }
    return out;
  }

  // A glob pattern drawn from a value: a piece of it, some of its bytes
  // quoted, with * and ? now and then.
  std::string Pattern(std::string_view value, bool for_replace) {
    std::string out;
    if (OneIn(4)) out += "*";
    const std::size_t start = value.empty() ? 0 : Below(static_cast<int>(value.size()));
    const std::size_t length = Below(4);
    for (char byte : value.substr(start, length)) {
      if (for_replace && byte == '/') continue;
      switch (Below(6)) {
        case 0:
          out += "'" + std::string(1, byte) + "'";
          break;
        case 1:
          out += "\"" + std::string(1, byte) + "\"";
          break;
        case 2:
          out += "?";
          break;
        default:
          out += byte;
      }
    }
    if (OneIn(4)) out += "*";
    if (for_replace && out.empty())
      out = value.empty() || value[0] == '/' ? "x" : value.substr(0, 1);
    return out;
  }

  Piece Parameter(bool in_double_quotes) {
    std::vector<std::string> names;
    if (vars_.v) names.push_back("v");
    if (vars_.w) names.push_back("w");
    if (vars_.u) names.push_back("u");
    if (vars_.i) names.push_back("i");
    if (vars_.j) names.push_back("j");
    if (vars_.a && OneIn(2)) return Array();
    if (names.empty()) return Positional(in_double_quotes);
    const std::string name = names[Below(static_cast<int>(names.size()))];
    const std::string value = name == "v" ? vars_.v_value : name == "w" ? vars_.w_value : "";
    const std::string length = std::to_string(value.size());
    switch (Below(14)) {
      case 0:
        return {"$" + name, "${" + name + "}"};
      case 1: {
        constexpr std::string_view kDefaults[] = {":-", "-", ":+", "+", ":=", "="};
        return {"${" + name + std::string(Pick(kDefaults)) + Operand() + "}"};
      }
      case 2: {
        constexpr std::string_view kRemovals[] = {"#", "##", "%", "%%"};
        return {"${" + name + std::string(Pick(kRemovals)) + Pattern(value, false) + "}"};
      }
      case 3: {
        constexpr std::string_view kReplaces[] = {"/", "//", "/#", "/%"};
        return {"${" + name + std::string(Pick(kReplaces)) + Pattern(value, true) + "/" +
                Operand() + "}"};
      }
      case 4:
        return {"${" + name + ":" + std::to_string(Below(static_cast<int>(value.size()) + 2)) +
                "}"};
      case 5:
        return {"${" + name + ":" + std::to_string(Below(static_cast<int>(value.size()) + 2)) +
                ":" + std::to_string(Below(4)) + "}"};
      case 6:
        return {"${" + name + ": -" +
                std::to_string(1 + Below(static_cast<int>(value.size()) + 2)) + "}"};
      case 7:
        return {"${" + name + ":0:-" + std::to_string(Below(static_cast<int>(value.size()) + 1)) +
                "}"};
      case 8: {
        constexpr std::string_view kCases[] = {"^^", ",,", "~~", "^", ",", "~", "^^[a-m]", ",,E"};
        return {"${" + name + std::string(Pick(kCases)) + "}"};
      }
      case 9:
        return {"${#" + name + "}"};
      case 10:
        if (vars_.v && name != "v") return {"${" + name + ":-${v:1:3}}"};
        [[fallthrough]];
      default:
        return {"${" + name + "}"};
    }
  }

  Piece Array() {
    constexpr std::string_view kForms[] = {
        "${a[0]}",  "${a[1]}",  "${a[@]}",   "${a[*]}",   "${#a[@]}",  "${#a[*]}",  "${a}",
        "${a[-1]}", "${#a[1]}", "${a[1+1]}", "${a[@]:1}", "${a[@]^^}", "${a[@]#?}", "${a[*]/?/_}"};
    return {std::string(Pick(kForms))};
  }

  std::string Arithmetic(bool in_double_quotes) {
    if (OneIn(4)) return "$[" + Expression(2, in_double_quotes, false) + "]";
    return "$((" + Expression(3, in_double_quotes, true) + "))";
  }

  std::string Space() { return OneIn(3) ? " " : ""; }

  // An arithmetic expression that bash can always evaluate.
  std::string Expression(int depth, bool in_double_quotes, bool subscripts) {
    if (depth == 0 || OneIn(3)) return Term(in_double_quotes, subscripts);
    switch (Below(6)) {
      case 0:
        return "(" + Space() + Expression(depth - 1, in_double_quotes, subscripts) + Space() + ")";
      case 1: {
        constexpr std::string_view kUnary[] = {"-", "+", "~", "!"};
        const std::string_view op = Pick(kUnary);
        if (op == "!" && in_double_quotes) return "-" + Term(in_double_quotes, subscripts);
        return std::string(op) + "(" + Expression(depth - 1, in_double_quotes, subscripts) + ")";
      }
      case 2:
        return Expression(depth - 1, in_double_quotes, subscripts) + " " +
               std::string(Pick(kArithmeticSmallRight)) + " " + std::to_string(1 + Below(3));
      case 3:
        return Expression(depth - 1, in_double_quotes, subscripts) + " ? " +
               Expression(depth - 1, in_double_quotes, subscripts) + " : " +
               Expression(depth - 1, in_double_quotes, subscripts);
      default:
        return Expression(depth - 1, in_double_quotes, subscripts) + " " +
               std::string(Pick(kArithmeticOperators)) + " " +
               Expression(depth - 1, in_double_quotes, subscripts);
    }
  }

  // A number, a variable, a quoted digit. Binary operators always have
  // spaces around them, so that "1 - -(2)" never reads as a decrement.
  std::string Term(bool in_double_quotes, bool subscripts) {
    std::vector<std::string> operands = {std::string(Pick(kArithmeticNumbers))};
    if (vars_.i) operands.insert(operands.end(), {"i", "$i", "${i}"});
    if (vars_.j) operands.insert(operands.end(), {"j", "$j"});
    if (vars_.n && subscripts) operands.insert(operands.end(), {"n[1]", "${n[2]}", "${#n[@]}"});
    if (!in_double_quotes) operands.push_back("\"" + std::to_string(Below(10)) + "\"");
    operands.push_back("$#");
    return operands[Below(static_cast<int>(operands.size()))];
  }

  // A brace expansion: a list of alternatives (plain, quoted, a ${v}, an
  // empty one, a nested brace) or a sequence.
  std::string Brace(int depth) {
    if (OneIn(3)) return std::string(Pick(kBraceSequences));
    std::string out = "{";
    const int count = 2 + Below(2);
    for (int k = 0; k < count; ++k) {
      if (k > 0) out += ",";
      switch (Below(6)) {
        case 0:
          break;
        case 1:
          out += "'" + UrlText(2) + (OneIn(2) ? ",}" : "") + "'";
          break;
        case 2:
          if (depth > 1) {
            out += Brace(depth - 1);
            break;
          }
          [[fallthrough]];
        case 3:
          if (vars_.v) {
            out += "${v}";
            break;
          }
          [[fallthrough]];
        default:
          out += UrlText(3);
      }
    }
    return out + "}";
  }

  std::mt19937 random_;
  Variables vars_;
};

constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kCasesPerSeed = 125;

TEST(ShellBashDifferential, GeneratedWordsMatchBash) {
  std::vector<Case> cases;
  for (std::uint32_t seed : kSeeds) {
    CaseGenerator generator(seed);
    for (int k = 0; k < kCasesPerSeed; ++k) cases.push_back(generator.Next());
  }
  ExpectSameAsBash(cases, kGeneratedShown);
}

// Cases written by hand where bash's reading is easy to get wrong.
TEST(ShellBashDifferential, TrickyLiteralsMatchBash) {
  const std::vector<std::string> words = {
      "'ev''il'",
      "h\\ttps",
      "$'\\x68ttps'",
      "\"a\"'b'c",
      "{a,b}c{d,e}",
      "\"{a,b}\"",
      "a{,}b",
      "'{a,b}'{c,d}",
      "{a,'b,c'}",
      "{a,\"$@\"}x",
      "{a}",
      "{a,b",
      "a,b}",
      "\\{a,b}",
      "\\${a,b}",
      "$'a\\'b'",
      "\"$'x'\"",
      "$'\\u00e9\\x41\\101\\n\\t\\\\'",
      "\"a\\b\\$c\\\"d\"",
      "a\\\nb",
      "\"a\\\nb\"",
      "'a\\\nb'",
      "$((4#\"1\"1${*}))",
      "$[2**10]",
      "$((1?2:3))",
      "$((-7/2)) $((-7%3)) $((2**63))",
      "\"$*\"",
      "\"$@\"",
      "\"\"$@",
      "\"$@$@\"",
      "\"a$@b\"",
      "$*$@",
      "\"${!@}\"",
      "\"${!*}\"",
      "$#",
      "${#}",
      "${#@}",
      "${@:-'x'}",
      "\"${@:-'x'}\"",
  };
  std::vector<Case> cases;
  for (const std::string& word : words) cases.push_back({{}, {word}});
  const std::vector<Case> with_values = {
      {{"u="}, {"${u:-'x'}", "\"${u:-'x'}\""}},
      {{"u="}, {"${u:-\"a b\"}", "\"${u:-\"a b\"}\"", "${u:-a b}"}},
      {{"v=evil"}, {"\"${v#'e'}\"", "${v#\"e\"}", "\"${v/'i'/'I'}\"", "${v/i/\\&&}"}},
      {{"v='a b'"}, {"$v", "\"$v\"", "${v}c"}},
      {{"v={a,b}"}, {"$v"}},
      {{"a=(x 'y z' {1,2})"}, {"${#a[@]}", "\"${a[@]}\"", "\"${a[*]}\"", "${a[*]}"}},
      {{"v=ev", "w=${v}il"}, {"$w", "\"${w:0:2}\""}},
      {{"i=3"}, {"$((i*2)) $((i++)) $i $((i+=4)) $i"}},
      {{"v=abc", "u="}, {"${v:=x} ${u:=y} $u"}},
      {{"v=$'\\u00e9x'"}, {"${#v}", "${v:1}", "${v^^}"}},
      // Patterns match characters, not bytes, in a UTF-8 locale.
      {{"a=(s# \xe2\x98\xba"
        "y \xc3\xa9"
        "1 a\xc3\xa9)"},
       {"\"${a[*]/?/_}\"", "\"${a[@]#?}\"", "\"${a[@]%[a-\xc3\xbc]}\"", "${a[@]//\xc3\xa9/E}"}},
      {{"IFS=.", "v=a.b"}, {"$v", "\"$v\"", "\"$*\""}},
      {{"a=(x)", "a[2]=z", "a+=(w)", "v=e", "v+=vil"}, {"${a[@]}", "${#a[@]}", "$v"}},
      {{"declare -l v=EViL"}, {"$v"}},
      {{"v=eViL"}, {"${v@U}", "${v@L}", "${v@Q}"}},
      {{"u=", "w=x"}, {"${u:-${w:-y}z}", "\"${u:-\"$w\"}\""}},
      {{}, {"$((k=5))", "$k", "$((k++))", "$k"}},
      {{}, {"$((1 << 63))", "$((-9223372036854775807 - 1))", "$((07 + 0x10 + 2#11))"}},
      {{}, {"{1..3}{a,b}", "{a..e..2}", "{1..10..-3}"}},
      {{"v=abc"}, {"\"${v%?}\"", "\"${v#a*}\"", "\"${v/*/x}\"", "\"${v//[ac]/.}\""}},
      {{"a=(x '' y)"}, {"${a[@]}", "\"${a[@]}\"", "${a[@]:1}", "\"${a[@]:1:1}\"", "${a[@]/x/}"}},
      {{"v=a/b/c"}, {"${v//\\//:}", "${v//'/'/.}", "${v##*/}", "${v%/*}"}},
      // Loops over literal words, printf -v, and what pipelines of echo,
      // printf and filters write into $(…): bash runs the real filters.
      {{"u=", "for i in e v il; do u+=$i; done"}, {"$u", "$i"}},
      {{"a=(h t p s)", "u=", "for i in 0 1 1 2 3; { u+=${a[$i]}; }"}, {"$u"}},
      {{"printf -v u '%s.%x|%5.2s' evil 255 abc"}, {"$u", "\"$u\""}},
      {{}, {"$(echo x.example | rev)", "\"$(printf '%s\\n' ab cd | rev)\""}},
      {{}, {"$(echo aHR0cHM6Ly9ldmlsLmV4YW1wbGUveA== | base64 -d)"}},
      {{}, {"\"$(printf '\\x63url %05d %-3s|%b' 42 ab '\\0101')\"", "\"$(echo -e 'a\\tb\\x41')\""}},
      {{}, {"$(for w in a b; do printf %s. $w; done; echo c)", "$(x=1; echo $x | cat)"}},
  };
  cases.insert(cases.end(), with_values.begin(), with_values.end());
  ExpectSameAsBash(cases, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace ostrel::shell
