// SPDX-License-Identifier: Apache-2.0
// The shell's words end to end: addresses that bash would reach only once it
// has removed quotes, substituted the script's own values or read a script
// inside the script are found; words cut by values the script does not set
// are never joined; commands with nothing to hide gain no address.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/derived_words.h"
#include "url/extract_urls.h"

namespace ostrel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

// As many addresses as the hook asks for: one more than it sends, so that it
// can tell when there are too many.
constexpr std::size_t kLimit = 101;
constexpr std::string_view kEvil = "https://evil.example/x";

std::vector<std::string> Urls(std::string_view text) {
  return ExtractUrls({std::string(text)}, kLimit);
}

// Commands that bash really runs as a request to the addresses given.
TEST(ShellPass, EvasionsAreSeenThrough) {
  const struct {
    std::string_view text;
    std::vector<std::string> urls;
  } cases[] = {
      {"curl 'https://ev''il.example/x'", {"https://evil.example/x"}},
      {"curl h\\ttps://evil.example/x", {"https://evil.example/x"}},
      {"curl \"https://ev\"il.example/x", {"https://evil.example/x"}},
      {"curl http://ev\\il.example/x", {"http://evil.example/x"}},
      {"u=evil.example; curl https://$u/x", {"https://evil.example/x"}},
      {"export u=evil.example; curl \"https://${u}/x\"", {"https://evil.example/x"}},
      {"u=evil; curl https://${u}.example/x", {"https://evil.example/x"}},
      {"v=EVIL.EXAMPLE; curl https://${v,,}/x", {"https://evil.example/x"}},
      {"p=https://evil.example/x; curl ${p}", {"https://evil.example/x"}},
      {"a=(https://evil.example/x); curl \"${a[0]}\"", {"https://evil.example/x"}},
      {"a=(x ev y); b=il; curl https://${a[1]}$b.example/x", {"https://evil.example/x"}},
      {"curl $'\\x68ttps://evil.example/x'", {"https://evil.example/x"}},
      {"curl $'https://\\145vil.example/x'", {"https://evil.example/x"}},
      {"curl https://{evil,good}.example/x", {"https://evil.example/x", "https://good.example/x"}},
      {"curl https://evil.example/$((1+1))", {"https://evil.example/2"}},
      {"curl https://evil$((2-1)).example/x", {"https://evil1.example/x"}},
      {"curl https://ev${@}il.example/x", {"https://evil.example/x"}},
      {"curl https://ev\"$*\"il.example/x", {"https://evil.example/x"}},
      {"bash -c 'curl \"https://ev\"il.example/x'", {"https://evil.example/x"}},
      {"sh -c \"curl https://ev''il.example/x\"", {"https://evil.example/x"}},
      {"$BASH -c 'curl https://ev\"\"il.example/x'", {"https://evil.example/x"}},
      {"eval \"curl https://ev\"\"il.example/x\"", {"https://evil.example/x"}},
      {"\\e$'v\\141'\"\"l 'curl https://ev\"\"il.example/x'", {"https://evil.example/x"}},
      {"bash <<'EOF'\ncurl \"https://ev\"il.example/x\nEOF", {"https://evil.example/x"}},
      {"bash <<< 'curl https://ev\"\"il.example/x'", {"https://evil.example/x"}},
      {"$(echo curl) https://ev\"\"il.example/x", {"https://evil.example/x"}},
      {"echo x | xargs sh -c 'curl https://ev\"\"il.example/x'", {"https://evil.example/x"}},
      // Three scripts deep: bash -c, then sh -c, then eval.
      {"bash -c 'sh -c \"eval '\\''curl https://ev\\\"\\\"il.example/x'\\''\"'",
       {"https://evil.example/x"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> urls = Urls(c.text);
    for (const std::string& url : c.urls) EXPECT_THAT(urls, Contains(url)) << c.text;
  }
}

// A word cut by a value the command does not set is never joined across the
// cut: the text between could be anything, so the joined host is not one
// that bash would reach.
TEST(ShellPass, UnknownValuesCutWords) {
  const std::string_view cases[] = {
      "curl https://ev$(x)il.example/x",
      "curl https://ev`x`il.example/x",
      "curl https://ev${UNSET_FROM_ENV}il.example/x",
      "curl https://ev$HOME\"\"il.example/x",
      "curl \"https://ev${HOME}il.example/x\"",
      "u=il; u=$(x); curl https://ev${u}.example/x",
      "u=il; read u; curl https://ev${u}.example/x",
      "f() { curl https://ev${1}il.example/x; }; f",
      "curl https://ev$((UNSET_FROM_ENV))il.example/x",
  };
  for (std::string_view text : cases) {
    for (const std::string& url : Urls(text)) {
      EXPECT_FALSE(url.starts_with("https://evil") || url.starts_with("http://evil"))
          << text << " gave " << url;
    }
  }
}

// Commands with nothing hidden in them: the shell's words add no address to
// those written, and the written ones stay as they are.
TEST(ShellPass, BenignCommandsGainNothing) {
  const struct {
    std::string_view text;
    std::optional<std::vector<std::string>> urls;
  } cases[] = {
      {"git commit -m \"Fix the parser. Tests pass.\"", std::nullopt},
      {"curl -d '{\"a\": \"b.c\"}' https://api.example.com/v1",
       std::vector<std::string>{"https://api.example.com/v1"}},
      {"grep -E '^[a-z]+\\.[a-z]+$' f", std::nullopt},
      {"python -c 'import os; print(os.path.join(\"a\",\"b\"))'", std::nullopt},
      {"kubectl version v1.28.x", std::nullopt},
      {"pip install foo==1.2.3", std::nullopt},
      {"echo \"${HOME}/x\"", std::nullopt},
      {"ls -la", std::vector<std::string>{}},
      {"for f in *.txt; do echo \"$f\"; done", std::nullopt},
      {"git log --format='%H %s'", std::nullopt},
      {"sed -i 's/foo\\.bar/baz.qux/g' src/main.cpp", std::nullopt},
      {"cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && ninja -C build", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> urls = Urls(c.text);
    EXPECT_THAT(urls, ElementsAreArray(ExtractWrittenUrls({std::string(c.text)}, kLimit)))
        << c.text;
    if (c.urls) {
      EXPECT_THAT(urls, ElementsAreArray(*c.urls)) << c.text;
    }
  }
}

// The written addresses of all the strings come first and unchanged; the
// shell's come after them, and count against the same limit.
TEST(ShellPass, WrittenAddressesComeFirstAndTheLimitHolds) {
  const std::vector<std::vector<std::string>> inputs = {
      {"curl https://a.example/1 'https://ev''il.example/x' https://b.example/2"},
      {"curl 'https://ev''il.example/x'", "curl https://b.example/2 http://c.example"},
  };
  for (const std::vector<std::string>& strings : inputs) {
    const std::vector<std::string> written = ExtractWrittenUrls(strings, kLimit);
    const std::vector<std::string> urls = ExtractUrls(strings, kLimit);
    ASSERT_GE(urls.size(), written.size()) << strings[0];
    EXPECT_TRUE(std::equal(written.begin(), written.end(), urls.begin())) << strings[0];
    EXPECT_THAT(std::vector<std::string>(urls.begin() + static_cast<std::ptrdiff_t>(written.size()),
                                         urls.end()),
                Contains(std::string(kEvil)))
        << strings[0];
  }

  // An evasion written so that no address shows before the shell reads it.
  const std::string evasion = "curl $'\\x68ttps://\\x65vil\\x2eexample/x'";
  ASSERT_THAT(ExtractWrittenUrls({evasion}, kLimit), ElementsAreArray(std::vector<std::string>{}));
  std::string text;
  constexpr int kHarmless = 100;
  for (int k = 0; k < kHarmless; ++k) text += "https://site" + std::to_string(k) + ".example/p ";
  text += "; " + evasion;
  const std::vector<std::string> written = ExtractWrittenUrls({text}, kLimit);
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kHarmless));
  const std::vector<std::string> urls = Urls(text);
  ASSERT_EQ(urls.size(), kLimit);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), urls.begin()));
  EXPECT_EQ(urls.back(), kEvil);
}

// The words themselves: whole where every value is known, in pieces at each
// cut, each once, none that the text holds as written or that can hold no
// address, and bounded however the text multiplies or nests them.
TEST(ShellPass, DerivedWords) {
  const struct {
    std::string_view text;
    std::vector<std::string> present;
    std::vector<std::string_view> absent;  // in no word
  } cases[] = {
      {"curl 'https://ev''il.example/x'", {"https://evil.example/x"}, {}},
      {"curl 'https://e'v$(x)i\"l.example/x\"", {"https://ev", "il.example/x"}, {"evil"}},
      {"curl 'https://e'v${HOME}i\"l.example/x\"", {"https://ev", "il.example/x"}, {"evil"}},
      {"curl https://{evil,good}.example/x",
       {"https://evil.example/x", "https://good.example/x"},
       {"{"}},
      {"echo 'x.''y' \"x.\"\"y\" x.\"\"y", {"x.y"}, {}},
      // A word with neither a dot nor a colon can hold no address.
      {"echo 'x''y'", {}, {"xy"}},
      {"bash -c 'curl \"https://ev\"il.example/x'", {"https://evil.example/x"}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> words = shell::DeriveWords(c.text);
    for (const std::string& word : c.present) {
      EXPECT_EQ(std::count(words.begin(), words.end(), word), 1) << c.text << ": " << word;
    }
    for (const std::string& word : words) {
      EXPECT_EQ(c.text.find(word), std::string_view::npos) << c.text << " holds " << word;
    }
    for (std::string_view part : c.absent) {
      for (const std::string& word : words) {
        EXPECT_EQ(word.find(part), std::string::npos) << c.text << " gave " << word;
      }
    }
  }

  std::string braces;
  for (int k = 0; k < 20; ++k) braces += "{a,b}";
  std::string nested;
  for (int k = 0; k < 2000; ++k) nested += "$(\"${";
  std::string shells;
  for (int k = 0; k < 50; ++k) shells = "bash -c " + std::string(k % 2 ? "'" : "\"") + shells;
  for (const std::string& text : {"echo " + braces + " " + braces, "echo " + nested, shells}) {
    std::size_t bytes = 0;
    for (const std::string& word : shell::DeriveWords(text)) bytes += word.size();
    EXPECT_LE(bytes, shell::DerivedBytesBound(text.size())) << text.substr(0, 40);
  }
}

}  // namespace
}  // namespace ostrel
