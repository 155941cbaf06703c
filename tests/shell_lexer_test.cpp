// SPDX-License-Identifier: Apache-2.0
// The lexer: the tree of commands, words and parts that bash 5.2 reads in a
// script. Each table prints the tree compactly, one string per command:
//   L'…' literal text, Q'…' quoted text, D(…) double quotes, C'…' a command
//   substitution's text, A(…) arithmetic, $name or ${…} a parameter with the
//   operator's words in <…>; parts of one word joined by "+", "_" for a word
//   with no parts; assignments (name=…, name+=…, name[…]=…, name=(…)) come
//   first, then the words, then redirections (<, >, <<<, << with their
//   words); "fn " marks a command in a function body, a trailing |, && or ||
//   the operator after it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/lexer.h"
#include "shell/syntax.h"

namespace ostrel::shell {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7f) {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    } else {
      out += c;
    }
  }
  return out;
}

std::string PrintParts(const std::vector<WordPart>& parts);

std::string PrintWord(const Word& word) { return PrintParts(word.parts); }

std::string OpToken(ParameterOp op) {
  switch (op) {
    case ParameterOp::kNone:
    case ParameterOp::kLength:
    case ParameterOp::kSubstring:
      return "";
    case ParameterOp::kDefault:
      return "-";
    case ParameterOp::kAssignDefault:
      return "=";
    case ParameterOp::kAlternative:
      return "+";
    case ParameterOp::kError:
      return "?";
    case ParameterOp::kRemoveShortPrefix:
      return "#";
    case ParameterOp::kRemoveLongPrefix:
      return "##";
    case ParameterOp::kRemoveShortSuffix:
      return "%";
    case ParameterOp::kRemoveLongSuffix:
      return "%%";
    case ParameterOp::kReplaceFirst:
      return "/";
    case ParameterOp::kReplaceAll:
      return "//";
    case ParameterOp::kReplacePrefix:
      return "/#";
    case ParameterOp::kReplaceSuffix:
      return "/%";
    case ParameterOp::kUpperFirst:
      return "^";
    case ParameterOp::kUpperAll:
      return "^^";
    case ParameterOp::kLowerFirst:
      return ",";
    case ParameterOp::kLowerAll:
      return ",,";
    case ParameterOp::kToggleFirst:
      return "~";
    case ParameterOp::kToggleAll:
      return "~~";
    case ParameterOp::kTransform:
      return "@";
    case ParameterOp::kNames:
      return " names";
    case ParameterOp::kUnknown:
      return " unknown";
  }
  return "?";
}

// $name, or ${…}: "#" for a length, "!" for indirection, the subscript in
// […], ":" for the colon, the operator, then its words in <…>.
std::string PrintParameter(const Parameter& p) {
  if (p.op == ParameterOp::kNone && !p.indirect && !p.has_subscript) return "$" + p.name;
  std::string out = "${";
  if (p.op == ParameterOp::kLength) out += '#';
  if (p.indirect) out += '!';
  out += p.name;
  if (p.has_subscript) out += "[" + PrintWord(p.subscript) + "]";
  if (p.colon) out += ':';
  out += OpToken(p.op);
  if (p.op != ParameterOp::kNone && p.op != ParameterOp::kLength && p.op != ParameterOp::kUnknown) {
    out += "<" + PrintWord(p.operand) + ">";
  }
  if (p.has_second) out += "<" + PrintWord(p.second) + ">";
  return out + "}";
}

std::string PrintPart(const WordPart& part) {
  switch (part.kind) {
    case PartKind::kLiteral:
      return "L'" + Escape(part.text) + "'";
    case PartKind::kQuoted:
      return "Q'" + Escape(part.text) + "'";
    case PartKind::kDoubleQuoted:
      return "D(" + PrintParts(part.parts) + ")";
    case PartKind::kParameter:
      return PrintParameter(*part.parameter);
    case PartKind::kCommandSubstitution:
      return (part.process ? "P'" : "C'") + Escape(part.text) + "'";
    case PartKind::kArithmetic:
      return "A(" + PrintParts(part.parts) + ")";
  }
  return "?";
}

std::string PrintParts(const std::vector<WordPart>& parts) {
  if (parts.empty()) return "_";
  std::string out;
  for (const WordPart& part : parts) {
    if (!out.empty()) out += '+';
    out += PrintPart(part);
  }
  return out;
}

std::string PrintCommand(const Command& command) {
  std::vector<std::string> items;
  for (const Assignment& a : command.assignments) {
    std::string item = a.name;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a string.
    if (a.has_subscript) {
      item += '[';
      item += PrintWord(a.subscript);
      item += ']';
    }
    item += a.append ? "+=" : "=";
    if (a.is_array) {
      item += '(';
      for (std::size_t i = 0; i < a.elements.size(); ++i) {
        if (i > 0) item += ' ';
        item += PrintWord(a.elements[i]);
      }
      item += ')';
    } else {
      item += PrintWord(a.value);
    }
    items.push_back(item);
  }
  for (const Word& word : command.words) items.push_back(PrintWord(word));
  for (const Redirect& r : command.redirects) {
    const char* op = r.kind == RedirectKind::kInput        ? "<"
                     : r.kind == RedirectKind::kOutput     ? ">"
                     : r.kind == RedirectKind::kHereString ? "<<<"
                                                           : "<<";
    items.push_back(op + PrintWord(r.word));
  }
  std::string out = command.in_function ? "fn " : "";
  // A loop head: "for NAME in WORDS /BODY", BODY its body's commands, or
  // "/?" when its end was not read.
  if (command.loop) {
    out += "for ";
    out += command.loop->variable;
    if (command.loop->has_list) out += " in";
    if (!items.empty()) out += ' ';
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ' ';
    out += items[i];
  }
  if (command.loop) {
    out += " /";
    out += command.loop->closed ? std::to_string(command.loop->body) : std::string("?");
  }
  switch (command.joint) {
    case Joint::kSequence:
      break;
    case Joint::kPipe:
      out += " |";
      break;
    case Joint::kAnd:
      out += " &&";
      break;
    case Joint::kOr:
      out += " ||";
      break;
  }
  return out;
}

std::vector<std::string> Tree(std::string_view source) {
  std::vector<std::string> out;
  for (const Command& command : Lex(source).commands) out.push_back(PrintCommand(command));
  return out;
}

struct Case {
  std::string_view source;
  std::vector<std::string> tree;
};

template <std::size_t N>
void Check(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(Tree(c.source), c.tree) << c.source;
}

TEST(Lex, SplitsCommandsAtOperators) {
  const Case cases[] = {
      {"a b; c & d\ne", {"L'a' L'b'", "L'c'", "L'd'", "L'e'"}},
      {"a | b |& c && d || e", {"L'a' |", "L'b' |", "L'c' &&", "L'd' ||", "L'e'"}},
      // outside a case, ;; only separates
      {"a;;b", {"L'a'", "L'b'"}},
      {" ;; ; \n\n a ;", {"L'a'"}},
      // newlines and comments after an operator continue the list
      {"a |\n\n b &&\n # comment\n c ||\n d", {"L'a' |", "L'b' &&", "L'c' ||", "L'd'"}},
      {"echo a#b #c\necho d", {"L'echo' L'a#b'", "L'echo' L'd'"}},
      // a backslash-newline does not continue a comment
      {"echo a # comment \\\necho b", {"L'echo' L'a'", "L'echo' L'b'"}},
      // bash rejects it; the parenthesis still separates
      {"a ( b ) c", {"L'a'", "L'b'", "L'c'"}},
      {"(a; (b)) | c", {"L'a'", "L'b' |", "L'c'"}},
      {") a", {"L'a'"}},
      {"[[ -n $x ]] && ]]", {"L'[[' L'-n' $x L']]' &&", "L']]'"}},
  };
  Check(cases);
}

TEST(Lex, DropsReservedWordsWhereACommandStarts) {
  const Case cases[] = {
      {"if a; then b; elif c; then d; else e; fi; f",
       {"L'a'", "L'b'", "L'c'", "L'd'", "L'e'", "L'f'"}},
      {"echo if then fi { } ! time", {"L'echo' L'if' L'then' L'fi' L'{' L'}' L'!' L'time'"}},
      // a reserved word only where a command starts
      {"a=1 if", {"a=L'1' L'if'"}},
      {"while a; do b; done; until c; do d; done", {"L'a'", "L'b'", "L'c'", "L'd'"}},
      // a for loop over words: its head, then its body's commands
      {"for i in a b; do echo $i; done", {"for i in L'a' L'b' /1", "L'echo' $i"}},
      {"for x\ndo a; done", {"for x /1", "L'a'"}},
      // do right after the name
      {"for x do a; done", {"for x /1", "L'a'"}},
      {"for x\nin a b\ndo c; done", {"for x in L'a' L'b' /1", "L'c'"}},
      {"for x in; do :; done", {"for x in /1", "L':'"}},
      {"for a in 1; do for b in 2; do x; y; done; z; done; w",
       {"for a in L'1' /4", "for b in L'2' /2", "L'x'", "L'y'", "L'z'", "L'w'"}},
      // a { } body, and a loop left open
      {"for i in a b; { x; y; }; z", {"for i in L'a' L'b' /2", "L'x'", "L'y'", "L'z'"}},
      {"for i in a; do x", {"for i in L'a' /?", "L'x'"}},
      {"for i in a; do x; done | sh", {"for i in L'a' /1", "L'x' |", "L'sh'"}},
      {"cat <(echo a) $(echo b)", {"L'cat' P'echo a' C'echo b'"}},
      {"select x in a b; do c; done", {"L'x'", "L'a' L'b'", "L'c'"}},
      {"for ((i = 0; i < 3; i++)); do x; done", {"A(L'i = 0; i < 3; i++')", "L'x'"}},
      {"case $x in\n a|b) echo ab;;\n (c) echo c;&\n *) echo d;;&\nesac; after",
       {"$x", "L'a' L'b'", "L'echo' L'ab'", "L'c'", "L'echo' L'c'", "L'*'", "L'echo' L'd'",
        "L'after'"}},
      // the last clause needs no ;;
      {"case a in (a) b; esac; c", {"L'a'", "L'a'", "L'b'", "L'c'"}},
      {"echo case in esac", {"L'echo' L'case' L'in' L'esac'"}},
      {"{ a; } | { b; }", {"L'a' |", "L'b'"}},
      {"! a | b; time -p c; time d; coproc e", {"L'a' |", "L'b'", "L'c'", "L'd'", "L'e'"}},
      {"{a,b} {x", {"L'{a,b}' L'{x'"}},
  };
  Check(cases);
}

TEST(Lex, ReadsArithmeticCommands) {
  const Case cases[] = {
      {"((x = 1 + 2)) && echo", {"A(L'x = 1 + 2') &&", "L'echo'"}},
      {"((a)) > f", {"A(L'a') >L'f'"}},
      {"( (a) )", {"L'a'"}},
      // not closed by )): two subshells
      {"((a) | b)", {"L'a' |", "L'b'"}},
  };
  Check(cases);
}

TEST(Lex, MarksTheCommandsOfFunctionBodies) {
  const Case cases[] = {
      {R"sh(f() { echo "$1"; }; f x)sh", {"fn L'echo' D($1)", "L'f' L'x'"}},
      {"f () ( a ); b", {"fn L'a'", "L'b'"}},
      {"function g { h; }; function k() { m; }; n", {"fn L'h'", "fn L'm'", "L'n'"}},
      {"function f\n{\n a\n}\nb", {"fn L'a'", "L'b'"}},
      {"f() if a; then b; fi; c", {"fn L'a'", "fn L'b'", "L'c'"}},
      {"f() ((x++)); y", {"fn A(L'x++')", "L'y'"}},
      {"f() [[ -n $1 ]]; y", {"fn L'[[' L'-n' $1 L']]'", "L'y'"}},
      {"f() { g() { a; }; b; }; c", {"fn L'a'", "fn L'b'", "L'c'"}},
      // } is an argument where no command starts
      {"f() { echo }; }; x", {"fn L'echo' L'}'", "L'x'"}},
      {"f() {\n case $1 in x) a;; esac\n b\n}\nc",
       {"fn $1", "fn L'x'", "fn L'a'", "fn L'b'", "L'c'"}},
  };
  Check(cases);
}

TEST(Lex, ReadsAssignmentsAndArrays) {
  const Case cases[] = {
      {"FOO=1 BAR+=2 env", {"FOO=L'1' BAR+=L'2' L'env'"}},
      {"A=1 B=2", {"A=L'1' B=L'2'"}},
      {"a=1 b cmd c=2", {"a=L'1' L'b' L'cmd' L'c=2'"}},
      {R"sh(a[1]=x a[$i+1]+=y "a"=z)sh", {"a[L'1']=L'x' a[$i+L'+1']+=L'y' D(Q'a')+L'=z'"}},
      {"x=(a\n b # comment )\n c) y", {"x=(L'a' L'b' L'c') L'y'"}},
      {R"sh(a=([0]=x [k]="y z" w) b+=(c))sh", {"a=(L'[0]=x' L'[k]='+D(Q'y z') L'w') b+=(L'c')"}},
      // bash reads name[…] whole where an assignment may stand
      {"a[x y]=1 b[c d] e", {"a[L'x y']=L'1' L'b[c d]' L'e'"}},
      {"a= b='' c", {"a=_ b=Q'' L'c'"}},
      {"a=~/x b=x:~/y", {"a=L'~/x' b=L'x:~/y'"}},
      {"export A=1 -x B+=2 C D[1]=3 E=(a b)",
       {"A=L'1' B+=L'2' D[L'1']=L'3' E=(L'a' L'b') L'export' L'-x' L'C'"}},
      {"local x=1 y; readonly r; typeset t=2; declare -a a=([0]=x)",
       {"x=L'1' L'local' L'y'", "L'readonly' L'r'", "t=L'2' L'typeset'",
        "a=(L'[0]=x') L'declare' L'-a'"}},
      {"X=1 export a=1", {"X=L'1' a=L'1' L'export'"}},
      {"echo export a=1", {"L'echo' L'export' L'a=1'"}},
      // only the command name itself makes a declaration
      {"command export a=1", {"L'command' L'export' L'a=1'"}},
  };
  Check(cases);
}

TEST(Lex, ReadsQuotesAndEscapes) {
  const Case cases[] = {
      {R"sh(echo abc\ d\e \\)sh", {R"sh(L'echo' L'abc'+Q' '+L'd'+Q'e' Q'\')sh"}},
      {"ec\\\nho a\\\n b", {"L'echo' L'a' L'b'"}},
      {"echo 'a b'c'' 'x\\\ny'", {R"sh(L'echo' Q'a b'+L'c'+Q'' Q'x\\ny')sh"}},
      {"echo \"a $x b\" \"\" \"a\\b\\$\\`\\\"\\\\\" \"x\\\ny\"",
       {R"sh(L'echo' D(Q'a '+$x+Q' b') D(_) D(Q'a\b$`"\') D(Q'xy'))sh"}},
      {R"sh(echo ~ ~/x a~ *.c [ab] {a,b} \* "*")sh",
       {"L'echo' L'~' L'~/x' L'a~' L'*.c' L'[ab]' L'{a,b}' Q'*' D(Q'*')"}},
      {R"sh(echo $"x $y" "$'q'" "$" "$"x"")sh",
       {"L'echo' D(Q'x '+$y) D(Q'$'q'') D(Q'$') D(Q'$')+L'x'+D(_)"}},
      // bash ends $'…' at a decoded NUL
      {R"sh(echo $'a\0b'c)sh", {"L'echo' Q'a'+L'c'"}},
      {R"sh(echo a\)sh", {R"sh(L'echo' L'a'+Q'\')sh"}},
      {"echo 'open", {"L'echo' Q'open'"}},
      {R"sh(echo "open $x)sh", {"L'echo' D(Q'open '+$x)"}},
  };
  Check(cases);
}

TEST(Lex, DecodesAnsiCQuotes) {
  const Case cases[] = {
      {R"sh($'\a\b\e\E\f\n\r\t\v\\\'\"\?')sh", {R"sh(Q'\x07\x08\x1b\x1b\x0c\n\x0d\t\x0b\'"?')sh"}},
      {R"sh($'\101\0610\1234\777')sh", {R"sh(Q'A10S4\xff')sh"}},
      {R"sh($'\x41\x4g\x\xff')sh", {R"sh(Q'A\x04g\x\xff')sh"}},
      {R"sh($'\u00e9\u\U0001F600\U110000\uD800\u00411')sh",
       {R"sh(Q'\xc3\xa9\u\xf0\x9f\x98\x80\xf4\x90\x80\x80\xed\xa0\x80A1')sh"}},
      // the six-byte form; nothing past 0x7fffffff
      {R"sh($'\U7FFFFFFF\U80000000')sh", {R"sh(Q'\xfd\xbf\xbf\xbf\xbf\xbf')sh"}},
      // \c@ is NUL, which ends the string
      {R"sh($'\cA\c?\c[\c\\\c@x'y)sh", {R"sh(Q'\x01\x7f\x1b\x1c'+L'y')sh"}},
      {R"sh($'\c' $'\z\q\8')sh", {R"sh(Q'\c' Q'\z\q\8')sh"}},
      {R"sh($'a\x00b' $'a\u0000b' $'a\0b')sh", {"Q'a' Q'a' Q'a'"}},
  };
  Check(cases);
}

TEST(Lex, ReadsParameterExpansions) {
  const Case cases[] = {
      {R"sh(echo $a$b${c}d "$@" $* $# $? $- $$ $! $0 $12 $_x $% $ a$)sh",
       {"L'echo' $a+$b+$c+L'd' D($@) $* $# $? $- $$ $! $0 $1+L'2' $_x L'$%' L'$' L'a$'"}},
      // ${#-} is the length of $-, ${#--} is $# with a default
      {"echo ${#} ${##} ${#-} ${#--} ${#x} ${#@} ${#x[@]} ${#x[0]y}",
       {"L'echo' $# ${##} ${#-} ${#-<L'-'>} ${#x} ${#@} ${#x[L'@']} ${x[L'0'] unknown}"}},
      {"echo ${!x} ${!x*} ${!x@} ${!#} ${!} ${!x[@]} ${!x:-d} ${!-}",
       {"L'echo' ${!x} ${x names<L'*'>} ${x names<L'@'>} ${!#} $! ${!x[L'@']} ${!x:-<L'd'>} "
        "${!-}"}},
      {R"sh(echo ${a[@]} ${a[*]} ${a["k"]} ${a[$i+1]} ${a[b[1]]})sh",
       {"L'echo' ${a[L'@']} ${a[L'*']} ${a[D(Q'k')]} ${a[$i+L'+1']} ${a[L'b[1]']}"}},
      {"echo ${v:-w} ${v-w} ${v:=w} ${v=w} ${v:+w} ${v+w} ${v:?w} ${v?w}",
       {"L'echo' ${v:-<L'w'>} ${v-<L'w'>} ${v:=<L'w'>} ${v=<L'w'>} ${v:+<L'w'>} ${v+<L'w'>} "
        "${v:?<L'w'>} ${v?<L'w'>}"}},
      {"echo ${v#p} ${v##*/} ${v%.*} ${v%%x}",
       {"L'echo' ${v#<L'p'>} ${v##<L'*/'>} ${v%<L'.*'>} ${v%%<L'x'>}"}},
      {R"sh(echo ${v/a\/b/c/d} ${v//x/y} ${v//} ${v/#p} ${v/%p/r})sh",
       {"L'echo' ${v/<L'a'+Q'/'+L'b'><L'c/d'>} ${v//<L'x'><L'y'>} ${v//<_>} ${v/#<L'p'>} "
        "${v/%<L'p'><L'r'>}"}},
      // the offset's : of a ?: is no separator
      {"echo ${v:1:2} ${v: -1} ${v:-1} ${v:1?2:3} ${v::2} ${v:(-2)}",
       {"L'echo' ${v:<L'1'><L'2'>} ${v:<L' -1'>} ${v:-<L'1'>} ${v:<L'1?2:3'>} ${v:<_><L'2'>} "
        "${v:<L'(-2)'>}"}},
      {"echo ${v^} ${v^^a} ${v,} ${v,,[ab]} ${v~} ${v~~}",
       {"L'echo' ${v^<_>} ${v^^<L'a'>} ${v,<_>} ${v,,<L'[ab]'>} ${v~<_>} ${v~~<_>}"}},
      {"echo ${v@Q} ${v@a} ${v@Z} ${v@} ${v@QQ}",
       {"L'echo' ${v@<L'Q'>} ${v@<L'a'>} ${v unknown} ${v unknown} ${v unknown}"}},
      {"echo ${} ${ x} ${v!} ${v;x} ${%}",
       {"L'echo' ${ unknown} ${ unknown} ${v unknown} ${v unknown} ${ unknown}"}},
      // a bare { does not nest
      {R"sh(echo ${v:-${w:-$(x)}} ${v:-a b} ${v:-{a}} ${v:-\}} ${v:-"a b"} ${v:-'a b'})sh",
       {"L'echo' ${v:-<${w:-<C'x'>}>} ${v:-<L'a b'>} ${v:-<L'{a'>}+L'}' ${v:-<Q'}'>} ${v:-<D(Q'a "
        "b')>} ${v:-<Q'a b'>}"}},
  };
  Check(cases);
}

TEST(Lex, QuotesOperandsInDoubleQuotesAsBashDoes) {
  const Case cases[] = {
      {R"sh(echo "${v:-'x'}" "${v-'x'}" "${v:='x'}" "${v+'x'}" "${v:?'x'}")sh",
       {"L'echo' D(${v:-<Q''x''>}) D(${v-<Q''x''>}) D(${v:=<Q''x''>}) D(${v+<Q''x''>}) "
        "D(${v:?<Q''x''>})"}},
      {R"sh(echo "${v#'x'}" "${v%%'x'}" "${v/'a'/'b'}" "${v^'a'}" "${v,,'a'}")sh",
       {"L'echo' D(${v#<Q'x'>}) D(${v%%<Q'x'>}) D(${v/<Q'a'><Q'b'>}) D(${v^<Q'a'>}) "
        "D(${v,,<Q'a'>})"}},
      {R"sh(echo "${v:-'a}'}" "${v#'a}'}")sh", {"L'echo' D(${v:-<Q''a}''>}) D(${v#<Q'a}'>})"}},
      {R"sh(echo "${v:-\a\}\$\"\'}" "${v#\a}")sh",
       {R"sh(L'echo' D(${v:-<Q'\a}$"\''>}) D(${v#<Q'a'>}))sh"}},
      {R"sh(echo "${v:-"a b"}" "${v#"*"}" "${v:-$'x'}" "${v:-$"x"}" "${v#*.}")sh",
       {"L'echo' D(${v:-<Q'a b'>}) D(${v#<D(Q'*')>}) D(${v:-<Q'x'>}) D(${v:-<Q'x'>}) "
        "D(${v#<L'*.'>})"}},
      // the quotes are bytes, what they hold is expanded
      {R"sh(echo "${u:-'$v'}" "${u:-x'$(echo y)'}" "${u:-'"'}" )sh",
       {"L'echo' D(${u:-<Q'''+$v+Q'''>}) D(${u:-<Q'x''+C'echo y'+Q'''>}) D(${u:-<Q''''>})"}},
      // the double quotes inside are taken out; inside them a backslash escapes every byte
      {R"sh(echo "${u:-"\a"}" "${u:-$"\a"}" "${u-"$"x}" "${u:-"a}b"}")sh",
       {"L'echo' D(${u:-<Q'a'>}) D(${u:-<Q'a'>}) D(${u-<$x>}) D(${u:-<Q'a}b'>})"}},
      // $'…' is decoded, and the text read as part of the operand
      {R"sh(echo "${u:-$'\x24v'}" "${u:-$'a}'}" )sh", {"L'echo' D(${u:-<$v>}) D(${u:-<Q'a}'>})"}},
      // elsewhere the usual rules
      {R"sh(echo "${v#"\a"}" ${v:-"\a"} ${v:-'$v'})sh",
       {R"sh(L'echo' D(${v#<D(Q'\a')>}) ${v:-<D(Q'\a')>} ${v:-<Q'$v'>})sh"}},
      // a here-document reads them as double quotes do
      {"cat <<E\n${u:-\"x\"} ${u:-'y'} ${v#'a'}\nE",
       {R"sh(L'cat' <<${u:-<Q'x'>}+Q' '+${u:-<Q''y''>}+Q' '+${v#<Q'a'>}+Q'\n')sh"}},
      // and so does arithmetic
      {R"sh(echo $(( ${u:-"1"} + ${u:-'2'} )))sh",
       {"L'echo' A(L' '+${u:-<Q'1'>}+L' + '+${u:-<Q''2''>}+L' ')"}},
  };
  Check(cases);
}

TEST(Lex, ReadsCommandSubstitutions) {
  const Case cases[] = {
      {R"sh(echo $(ls "a)") `b` <(c) >(d) x<(e))sh",
       {R"sh(L'echo' C'ls "a)"' C'b' P'c' P'd' L'x'+P'e')sh"}},
      // the ) of a pattern does not close the substitution
      {"echo $(case x in a) echo y;; esac) z", {"L'echo' C'case x in a) echo y;; esac' L'z'"}},
      {"echo $(case x in (a) echo y;; esac) z", {"L'echo' C'case x in (a) echo y;; esac' L'z'"}},
      {R"sh(echo $(echo "$(echo ")")") $(echo a\)b))sh",
       {R"sh(L'echo' C'echo "$(echo ")")"' C'echo a\)b')sh"}},
      // nor does a ) in a comment
      {"echo $( # comment )\n)", {R"sh(L'echo' C' # comment )\n')sh"}},
      {R"sh(echo ${x:-"$(echo "}")"})sh", {R"sh(L'echo' ${x:-<D(C'echo "}"')>})sh"}},
      {R"sh(echo `echo \$x \\ \` "\""` "`echo \"a\" \$b`")sh",
       {R"sh(L'echo' C'echo $x \ ` "\""' D(C'echo "a" $b'))sh"}},
      {"echo `a\\\nb` `open", {"L'echo' C'ab' C'open'"}},
      {R"sh(echo $(open "x)sh", {R"sh(L'echo' C'open "x')sh"}},
      // nor a ) in a here-document
      {"a=$(cat <<EOF\n)\nEOF\n) b", {R"sh(a=C'cat <<EOF\n)\nEOF\n' L'b')sh"}},
  };
  Check(cases);
}

TEST(Lex, ReadsArithmeticExpansions) {
  const Case cases[] = {
      {R"sh(echo $((1 + (2 * 3) )) $(( $(echo 1) + ${x} + "2" + '3' )))sh",
       {"L'echo' A(L'1 + (2 * 3) ') A(L' '+C'echo 1'+L' + '+$x+L' + 2 + '3' ')"}},
      {R"sh(echo $((x)) $(()) $((a[1]+$b)) $((\$x)))sh",
       {"L'echo' A(L'x') A(_) A(L'a[1]+'+$b) A(L'$x')"}},
      // $(( that does not close with )) is a command substitution
      {"x=$(( (1+2) )) y=$((echo a); (echo b)) z=$((1+2) )",
       {"x=A(L' (1+2) ') y=C'(echo a); (echo b)' z=C'(1+2) '"}},
      {"echo $[1+$[2]] $[ a[1] ] $[open", {"L'echo' A(L'1+'+A(L'2')) A(L' a[1] ') A(L'open')"}},
      {"echo $((1 +\\\n 2)) $((open", {"L'echo' A(L'1 + 2') C'(open'"}},
  };
  Check(cases);
}

TEST(Lex, ReadsRedirections) {
  const Case cases[] = {
      {"2>&1 >x <y 3<>z <&- &>a &>>b >|c >>d cmd 4>e",
       {"L'cmd' >L'1' >L'x' <L'y' <L'z' <L'-' >L'a' >L'b' >L'c' >L'd' >L'e'"}},
      // digits are a descriptor only right before the operator
      {"echo a 2> err 2 >out", {"L'echo' L'a' L'2' >L'err' >L'out'"}},
      // {name} before an operator names a descriptor
      {"exec {fd}>file {x}<y", {"L'exec' >L'file' <L'y'"}},
      {R"sh(cat <<<"$x" < <(a))sh", {"L'cat' <<<D($x) <P'a'"}},
      // a redirection with no target is left out
      {"echo > ; echo <", {"L'echo'", "L'echo'"}},
      {R"sh(a >$f <"$g" 2>&$n)sh", {"L'a' >$f <D($g) >$n"}},
  };
  Check(cases);
}

TEST(Lex, ReadsHereDocuments) {
  const Case cases[] = {
      {"cat <<A; cat <<-\"B\" x\nline $v\n\\$q `c` \"d\" \\\\ \\x\nA\n\tb1 $v\n\tB\necho end",
       {R"sh(L'cat' <<Q'line '+$v+Q'\n$q '+C'c'+Q' "d" \ \x\n')sh",
        R"sh(L'cat' L'x' <<Q'b1 $v\n')sh", "L'echo' L'end'"}},
      {"cat <<E\nabc", {R"sh(L'cat' <<Q'abc\n')sh"}},
      // no body at all
      {"cat <<E", {"L'cat' <<_"}},
      {"cat <<'E'\nx\\\ny $v\nE\n", {R"sh(L'cat' <<Q'x\\ny $v\n')sh"}},
      // an unquoted body joins lines before it looks for the delimiter
      {"cat <<E\nx\\\nE\nE\nz", {R"sh(L'cat' <<Q'xE\n')sh", "L'z'"}},
      {"cat <<$x\nq\n$x\ncat <<a\"b\"\\c\n1\nabc\ncat <<''\n2\n\n3",
       {R"sh(L'cat' <<Q'q\n')sh", R"sh(L'cat' <<Q'1\n')sh", R"sh(L'cat' <<Q'2\n')sh", "L'3'"}},
      {"cat <<$'E'\nabc\n$'E'\nE", {R"sh(L'cat' <<Q'abc\n$'E'\n')sh"}},
      // a newline inside $(…) is not the end of the line
      {"cat <<A; echo $(echo x\n)\nbody\nA\necho end",
       {R"sh(L'cat' <<Q'body\n')sh", R"sh(L'echo' C'echo x\n')sh", "L'echo' L'end'"}},
      // the body of a here-document left open in $(…) is read after the line
      {"echo $(cat <<EOF)\nhi\nEOF\necho after", {"L'echo' C'cat <<EOF'", "L'echo' L'after'"}},
      {"cat <<E | grep x\n${u:-'x'} ${v#'a'} \"$u\" \\\" \\$\nE",
       {R"sh(L'cat' <<${u:-<Q''x''>}+Q' '+${v#<Q'a'>}+Q' "'+$u+Q'" \" $\n' |)sh", "L'grep' L'x'"}},
      {"cat <<-E\n\t\tx\n\t  y\n\tE\nz", {R"sh(L'cat' <<Q'x\n  y\n')sh", "L'z'"}},
      {"cat << E >out\n$(echo \")\")\nE", {R"sh(L'cat' <<C'echo ")"'+Q'\n' >L'out')sh"}},
      {"cat <<E <<F\ne\nE\nf\nF", {R"sh(L'cat' <<Q'e\n' <<Q'f\n')sh"}},
  };
  Check(cases);
}

TEST(Lex, KeepsNulBytesAndInvalidUtf8AsBytes) {
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"echo a\0b \"\0\" '\0' $'\\0'\0"sv,
       {R"sh(L'echo' L'a\x00b' D(Q'\x00') Q'\x00' Q''+L'\x00')sh"}},
      {"echo \xff\xfe \"\xc3\" '\x80' $'\\xc3'"sv,
       {R"sh(L'echo' L'\xff\xfe' D(Q'\xc3') Q'\x80' Q'\xc3')sh"}},
  };
  Check(cases);
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The bytes of a tree: its texts and one for each part, word and command.
std::size_t PartsSize(const std::vector<WordPart>& parts);

std::size_t WordSize(const Word& word) { return 1 + PartsSize(word.parts); }

std::size_t PartsSize(const std::vector<WordPart>& parts) {
  std::size_t size = 0;
  for (const WordPart& part : parts) {
    size += 1 + part.text.size() + PartsSize(part.parts);
    if (part.kind == PartKind::kParameter) {
      const Parameter& p = *part.parameter;
      size += p.name.size() + WordSize(p.subscript) + WordSize(p.operand) + WordSize(p.second);
    }
  }
  return size;
}

std::size_t ScriptSize(const Script& script) {
  std::size_t size = 0;
  for (const Command& command : script.commands) {
    size += 1;
    for (const Word& word : command.words) size += WordSize(word);
    for (const Redirect& redirect : command.redirects) size += WordSize(redirect.word);
    for (const Assignment& a : command.assignments) {
      size += a.name.size() + WordSize(a.subscript) + WordSize(a.value);
      for (const Word& element : a.elements) size += WordSize(element);
    }
  }
  return size;
}

// Inputs that nest without end, never close, or repeat an opening many
// times: the lexer returns, and what it makes is of the order of the input.
TEST(Lex, EndsOnAdversarialInputs) {
  const std::string inputs[] = {
      Repeat("$(", 10000),
      Repeat("$(", 10000) + Repeat(")", 10000),
      Repeat("{", 100000),
      Repeat("{ ", 100000),
      Repeat("\"$(", 100000),
      Repeat("${", 100000),
      Repeat("${v:-", 100000),
      Repeat("\"${v:-", 100000),
      Repeat("\"${v:-'", 50000),
      Repeat("\"${v:-$'", 50000),
      Repeat("\"${v:-x}", 50000),
      Repeat("\"${v:-", 31) + Repeat("x", 100000),
      Repeat("$((", 10000),
      Repeat("(", 100000),
      "$(" + Repeat("(", 100000),
      Repeat("$[", 100000),
      Repeat("`", 100001),
      Repeat("'\"", 50000),
      Repeat("a[", 100000),
      Repeat("a=(", 100000),
      Repeat("case x in ", 10000),
      Repeat("x$((')) ", 20000),
      Repeat("(( ' ", 20000),
      Repeat("{ ", 50000) + Repeat("fi ", 50000),
      Repeat("f() ", 50000),
      "cat <<E\n" + Repeat("x $y `z` $(w\n", 10000),
      "cat " + Repeat("<<E ", 20000) + "\n" + Repeat("a\nE\n", 20000),
      Repeat("cat <<E\n", 10000),
      Repeat("$'\\", 50000),
      Repeat("\\", 100001),
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    const Script script = Lex(input);
    EXPECT_LE(ScriptSize(script), 4 * input.size() + 64);
  }
}

TEST(Lex, StopsReadingPastTheNestingLimit) {
  // Twenty levels are followed to the end.
  const std::string inner = Repeat("$(", 19) + "x" + Repeat(")", 19);
  EXPECT_EQ(Tree("$(" + inner + "); y"), (std::vector<std::string>{"C'" + inner + "'", "L'y'"}));
  // Past the limit the innermost construct is an empty substitution and
  // nothing after it is read.
  const Script deep = Lex(Repeat("\"$(", 100) + "; y");
  ASSERT_EQ(deep.commands.size(), 1u);
  ASSERT_EQ(deep.commands[0].words.size(), 1u);
  EXPECT_EQ(deep.commands[0].words[0].parts[0].kind, PartKind::kDoubleQuoted);
  EXPECT_EQ(Tree("echo \\"), (std::vector<std::string>{R"sh(L'echo' Q'\')sh"}));
}

}  // namespace
}  // namespace ostrel::shell
