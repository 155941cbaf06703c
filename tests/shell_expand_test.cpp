// SPDX-License-Identifier: Apache-2.0
// The expander: what it knows, what it cuts, and the commands it follows
// into the scripts they run. Words as bash makes them of literals are
// checked against bash itself in shell_bash_differential_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/derived_words.h"
#include "shell/expand.h"

namespace ostrel::shell {
namespace {

// A field as text: its known pieces joined by "<?>" where a value is not
// known, "<sh>" for a word that names the shell.
std::string Show(const Field& field) {
  if (field.names_shell) return "<sh>";
  std::string out;
  for (std::size_t i = 0; i < field.pieces.size(); ++i) {
    if (i > 0) out += "<?>";
    out += field.pieces[i];
  }
  return out;
}

// Every command at every depth, one line each: the depth, then the words
// in brackets.
class Recorder : public ExpansionSink {
 public:
  void OnCommand(const ExpandedCommand& command, int depth, std::string_view) override {
    text += std::to_string(depth);
    for (const Field& word : command.words) text += " [" + Show(word) + "]";
    text += "\n";
  }
  void OnValue(const Field&, int, std::string_view) override {}
  std::string text;
};

std::string Commands(std::string_view script) {
  Recorder recorder;
  ExpandScriptInto(script, kMaxScriptDepth, 1 << 16, recorder);
  return recorder.text;
}

// The words of the last command at depth 0 or below, as one line.
std::string LastCommand(std::string_view script) {
  const std::string all = Commands(script);
  const std::size_t end = all.empty() ? 0 : all.size() - 1;
  const std::size_t start = all.rfind('\n', end == 0 ? 0 : end - 1);
  return all.substr(start == std::string::npos ? 0 : start + 1,
                    end - (start == std::string::npos ? 0 : start + 1));
}

struct Case {
  std::string_view script;
  std::string_view expected;  // the last command, as LastCommand shows it
};

TEST(ShellExpandTest, CutsWhereAValueIsNotKnown) {
  const Case cases[] = {
      {"curl https://ev$(x)il.example/x", "0 [curl] [https://ev<?>il.example/x]"},
      {"curl https://ev`x`il.example/x", "0 [curl] [https://ev<?>il.example/x]"},
      {"curl https://ev${HOST}il.example/x", "0 [curl] [https://ev<?>il.example/x]"},
      {"curl https://$((x/0))", "0 [curl] [https://<?>]"},
      {"cat ~/notes", "0 [cat] [<?>/notes]"},
      {"echo $?$$", "0 [echo] [<?><?>]"},
      // Set in the environment of one command only: not known after it.
      {"v=evil true; curl https://$v.example", "0 [curl] [https://<?>.example]"},
      // A function's own arguments are not the script's.
      {"f() { curl https://ev$1il.example; }", "1 [curl] [https://ev<?>il.example]"},
  };
  for (const Case& c : cases) {
    std::string got = LastCommand(c.script);
    if (got.rfind("1 ", 0) == 0 && c.expected.rfind("1 ", 0) != 0) got.clear();
    EXPECT_EQ(got.substr(got.find(' ')), c.expected.substr(c.expected.find(' '))) << c.script;
  }
}

TEST(ShellExpandTest, KnowsWhatTheScriptSets) {
  const Case cases[] = {
      {"u=evil.example; curl https://$u/x", "0 [curl] [https://evil.example/x]"},
      {"eval u=evil; curl https://$u.example", "0 [curl] [https://evil.example]"},
      {"read -r a b <<< 'x evil.example  y '; echo \"$b\"", "0 [echo] [evil.example  y]"},
      {"set -- a evil.example; echo $2 $#", "0 [echo] [evil.example] [2]"},
      {"u=x; unset u; echo \"${u-evil}\"", "0 [echo] [evil]"},
      {"u=$(echo evil.example); curl $u", "0 [curl] [evil.example]"},
      {"u=$(printf '%s.%s' evil example); curl $u", "0 [curl] [evil.example]"},
      {"u=$(cat f); curl $u", "0 [curl] [<?>]"},
      {"echo $(echo a b)", "0 [echo] [a] [b]"},
      {"a=(x y); a+=(z); echo ${a[2]} ${#a[@]}", "0 [echo] [z] [3]"},
      {"declare -A m; m=(k v); echo ${m[k]}", "0 [echo] [<?>]"},
      {"((n=2+3)); echo $n", "0 [echo] [5]"},
      {"echo ${REGISTRY:-gcr.io/x}", "0 [echo] [gcr.io/x]"},
      // What a pipeline writes, a script of several commands, printf -v.
      {"u=$(echo x.example | rev); curl $u", "0 [curl] [elpmaxe.x]"},
      {"u=$(a=evil; echo $a; echo .example); echo $u", "0 [echo] [evil] [.example]"},
      {"u=$(echo x; curl y); echo $u", "0 [echo] [<?>]"},
      {"u=$(echo x > f); echo $u", "0 [echo] [<?>]"},
      {"printf -v u '%s.%s' evil example; curl $u", "0 [curl] [evil.example]"},
      // A loop over literal words that only assigns and writes is unrolled;
      // any other loop leaves what it sets unknown.
      {"u=; for i in a b c; do u+=$i; done; echo $u $i", "0 [echo] [abc] [c]"},
      {"u=; for i in a b; do u+=$i; v=1; done; echo $u$v", "0 [echo] [ab1]"},
      {"u=$(for i in e v; do printf %s $i; done); echo $u", "0 [echo] [ev]"},
      {"u=; for i in a b; do u+=$i; curl x; done; echo $u", "0 [echo] [<?>]"},
      {"for i in $x; do u+=$i; done; echo $u$i", "0 [echo] [<?><?>]"},
      {"for i; do u+=$i; done; echo $i", "0 [echo] [<?>]"},
      // A byte that continues no character is one of its own, beside ASCII.
      {"v=$'\\x01\\xa1cdn.org\\xc3\\xa9'; echo ${v/cdn/api} ${#v}",
       "0 [echo] [\x01\xa1"
       "api.org\xc3\xa9] [10]"},
  };
  for (const Case& c : cases) EXPECT_EQ(LastCommand(c.script), c.expected) << c.script;
}

TEST(ShellExpandTest, FollowsScriptsInsideScripts) {
  const Case cases[] = {
      {"bash -c 'curl https://ev\"\"il.example'", "1 [curl] [https://evil.example]"},
      {"sh -ec 'curl \"$1\"' _ https://evil.example", "1 [curl] [https://evil.example]"},
      {"echo | xargs sh -c 'curl https://ev$1il.example'", "1 [curl] [https://ev<?>il.example]"},
      {"env -i FOO=1 /bin/bash --norc -c 'curl x'", "1 [curl] [x]"},
      {"sudo -u me timeout 5 sh -c 'curl x'", "1 [curl] [x]"},
      {"$0 -c 'curl x'", "1 [curl] [x]"},
      {"${!#} -c 'curl x'", "1 [curl] [x]"},
      {"\"$@\" $BASH -c 'curl x'", "1 [curl] [x]"},
      {"\\e$'v\\141'\"\"l 'curl x'", "1 [curl] [x]"},
      {"sh <<'EOF'\ncurl x\nEOF", "1 [curl] [x]"},
      {"bash <<< 'curl x'", "1 [curl] [x]"},
      // Only exported values reach another shell.
      {"u=x; bash -c 'curl $u'", "1 [curl] [<?>]"},
      {"export u=x; bash -c 'curl $u'", "1 [curl] [x]"},
      {"u=x bash -c 'curl $u'", "1 [curl] [x]"},
      {"bash script.sh 'curl x'", "0 [bash] [script.sh] [curl x]"},
  };
  for (const Case& c : cases) EXPECT_EQ(LastCommand(c.script), c.expected) << c.script;
}

TEST(ShellExpandTest, StopsAtTheDepthBoundAndSaysSo) {
  // Four shells inside one another: the fourth script is not read.
  const std::string four = R"(bash -c "bash -c 'bash -c \"bash -c curl\"'")";
  const std::string all = Commands(four);
  EXPECT_NE(all.find("3 [bash] [-c] [curl]"), std::string::npos) << all;
  EXPECT_EQ(all.find("4 "), std::string::npos) << all;
  EXPECT_FALSE(DeriveAllWords(four).complete);
  // Nesting past what the lexer follows stops its reading: not read whole.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "\"$(";
  EXPECT_FALSE(DeriveAllWords(deep + " curl 'https://ev''il.example/x'").complete);
  EXPECT_TRUE(DeriveAllWords(R"(bash -c "bash -c 'bash -c curl'")").complete);
}

TEST(ShellExpandTest, BoundsTheTextItMakesAndSaysSo) {
  // Each line doubles the value; without a bound it would reach 2^40 bytes.
  std::string doubling = "a=xxxxxxxx\n";
  for (int i = 0; i < 40; ++i) doubling += "a=$a$a\n";
  doubling += "echo $a\n";
  // A value used five times gives more than four times the text's bytes.
  const std::string repeated =
      "a=" + std::string(1000, 'x') + "; echo $a$a$a$a$a; curl 'https://ev''il.example/x'";
  for (const std::string& script : {doubling, repeated}) {
    const DerivedWords derived = DeriveAllWords(script);
    std::size_t bytes = 0;
    for (const DerivedWord& word : derived.words) bytes += word.text.size();
    EXPECT_LE(bytes, DerivedBytesBound(script.size()));
    EXPECT_FALSE(derived.complete) << script.substr(0, 40);
  }
  EXPECT_TRUE(DeriveAllWords("a=xx; echo $a$a$a$a").complete);
  // Past the longest text read as a script, one that must be read is not;
  // one that the scan skips is still whole.
  const std::string padding(kMaxReadTextBytes, 'a');
  EXPECT_FALSE(DeriveAllWords("echo " + padding + " 'x''y'").complete);
  EXPECT_TRUE(DeriveAllWords("echo " + padding + " x").complete);
}

// A sink that asks for them gets each command's assignments and
// redirections with their values; one that does not, none.
class PartsRecorder : public ExpansionSink {
 public:
  explicit PartsRecorder(bool wants) : wants_(wants) {}
  bool WantsCommandParts() const override { return wants_; }
  void OnCommand(const ExpandedCommand& command, int, std::string_view) override {
    for (const ExpandedAssignment& a : command.assignments)
      text += a.name + "=" + Show(a.value) + " ";
    for (const ExpandedRedirect& r : command.redirects) {
      text += r.kind == ExpandedRedirect::Kind::kOutputFile  ? ">"
              : r.kind == ExpandedRedirect::Kind::kInputText ? "<<"
                                                             : "<";
      text += Show(r.value) + " ";
    }
    text += "|";
  }
  void OnValue(const Field&, int, std::string_view) override {}
  std::string text;

 private:
  bool wants_;
};

TEST(ShellExpandTest, GivesTheCommandsPartsToASinkThatAsks) {
  const std::string_view script =
      "d=.qwen; X=1 Y=$Z cmd > \"$d/s.json\" < in <<< 'hi'; export E=2; cat <<EOF >>out\nbody\nEOF";
  PartsRecorder wants(true);
  ExpandScriptInto(script, kMaxScriptDepth, 1 << 16, wants);
  EXPECT_EQ(wants.text, "d=.qwen |X=1 Y= >.qwen/s.json <in <<hi\n |E=2 |<<body\n >out |");
  PartsRecorder not_asked(false);
  ExpandScriptInto(script, kMaxScriptDepth, 1 << 16, not_asked);
  EXPECT_EQ(not_asked.text, "||||");
}

}  // namespace
}  // namespace ostrel::shell
