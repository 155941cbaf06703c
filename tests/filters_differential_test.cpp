// SPDX-License-Identifier: Apache-2.0
// The filters and bash's echo and printf against the real programs: for
// generated inputs (fixed seeds), each real program is run on the test's
// own input (with no environment but a UTF-8 locale) and its standard
// output compared with what the library computes. A program that is absent,
// or is not the one modelled (GNU coreutils, util-linux's rev, gzip 1.x,
// bzip2 1.0, bash 5.2), skips its test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "filters/filter.h"
#include "filters/print.h"
#include "process_runner.h"

namespace ostrel::filters {
namespace {

using Words = std::vector<std::string>;

// Cases that differ, shown in full; the rest are only counted.
constexpr int kShown = 10;
constexpr std::size_t kBound = 1 << 20;
constexpr std::string_view kBash = "/bin/bash";
constexpr std::string_view kOracleBash = "5.2";

// The parts one after another, appended piece by piece (GCC 12 at -O3 warns
// falsely on a literal plus a string).
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const std::string_view part : parts) out += part;
  return out;
}

// Bytes as a C string literal would write them, the first kShownBytes of
// them.
constexpr std::size_t kShownBytes = 300;

std::string Escaped(std::string_view bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : bytes.substr(0, kShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
  if (bytes.size() > kShownBytes) out += Joined({"... (", std::to_string(bytes.size()), " bytes)"});
  return out;
}

std::string Shown(const Words& words) {
  std::string out;
  for (const std::string& word : words) out += Escaped(word) + " ";
  return out;
}

// A program run as the hook's users run it: found in PATH, with no
// environment but a UTF-8 locale.
testing::ProcessResult RunReal(const Words& words, std::string_view input) {
  const char* path = std::getenv("PATH");
  Words args = {"-i", "LC_ALL=C.UTF-8", Joined({"PATH=", path == nullptr ? "" : path})};
  args.insert(args.end(), words.begin(), words.end());
  return testing::RunProcess("env", args, input);
}

// Why the real program cannot serve, or nothing when it can: it must be
// found and say `identity` in what `version_words` print.
std::optional<std::string> Unfit(const Words& version_words, std::string_view identity) {
  const testing::ProcessResult result = RunReal(version_words, "");
  if (!result.started || (result.out + result.err).find(identity) == std::string::npos) {
    return version_words[0] + " is not here or is not the one modelled (" + std::string(identity) +
           ")";
  }
  return std::nullopt;
}

struct Case {
  Words words;
  std::string input;
  // A compressed input cut short or changed, which the real decoder and
  // the library's stop reading at slightly different places: the bytes
  // both give must agree.
  bool damaged = false;
};

bool OnePrefixOfOther(std::string_view a, std::string_view b) {
  return a.size() <= b.size() ? b.starts_with(a) : a.starts_with(b);
}

void ExpectSameAsReal(const std::vector<Case>& cases) {
  int differing = 0;
  int compared = 0;
  for (const Case& c : cases) {
    const std::optional<Filter> filter = RecognizeFilter(c.words);
    ASSERT_TRUE(filter) << "not recognized: " << Shown(c.words);
    const testing::ProcessResult real = RunReal(c.words, c.input);
    ASSERT_TRUE(real.started) << real.problem;
    ++compared;
    const FilterOutput ours = ApplyFilter(*filter, c.input, kBound);
    if (!ours.cut &&
        (c.damaged ? OnePrefixOfOther(ours.bytes, real.out) : ours.bytes == real.out)) {
      continue;
    }
    if (++differing <= kShown) {
      ADD_FAILURE() << Shown(c.words) << "on " << Escaped(c.input)
                    << "\nreal: " << Escaped(real.out) << "\nours: " << Escaped(ours.bytes)
                    << (ours.cut ? " (cut)" : "");
    }
  }
  EXPECT_EQ(differing, 0) << "of " << compared << " cases";
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

  std::string Bytes(std::size_t size) {
    std::string out;
    for (std::size_t k = 0; k < size; ++k) out += static_cast<char>(Below(256));
    return out;
  }
  // Text from pieces: letters, digits, blanks, line breaks, punctuation, a
  // few UTF-8 characters and, now and then, bytes that are no character.
  std::string Text(std::size_t pieces, bool odd_bytes) {
    static const std::vector<std::string> kPieces = {"a",
                                                     "b",
                                                     "z",
                                                     "Q",
                                                     "0",
                                                     "7",
                                                     " ",
                                                     " ",
                                                     "\t",
                                                     "\n",
                                                     "\n",
                                                     "-",
                                                     ".",
                                                     "/",
                                                     ":",
                                                     "\\",
                                                     "'",
                                                     "%",
                                                     "\r",
                                                     "\xc3\xa9",
                                                     "\xe2\x82\xac",
                                                     "\xf0\x9f\x98\x80",
                                                     "https://evil.example/x"};
    static const std::vector<std::string> kOdd = {"\xc3", "\xff", "\xed\xa0\x80", "\x80",
                                                  std::string(1, '\0')};
    std::string out;
    for (std::size_t k = 0; k < pieces; ++k)
      out += odd_bytes && OneIn(12) ? Pick(kOdd) : Pick(kPieces);
    return out;
  }
  // `text` with a few bytes changed, cut or added.
  std::string Mutated(std::string text) {
    static const std::vector<char> kInserted = {' ', '\n', '=', '!', '\r', 'A', '-', 'g', ':'};
    const std::size_t edits = Below(3);
    for (std::size_t k = 0; k < edits && !text.empty(); ++k) {
      const std::size_t at = Below(text.size());
      switch (Below(4)) {
        case 0:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), Pick(kInserted));
          break;
        case 1:
          text.erase(at, 1);
          break;
        case 2:
          text.resize(at);
          break;
        default:
          text[at] = static_cast<char>(Below(256));
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

// What the real encoder makes of `input`.
std::string Encoded(const Words& words, std::string_view input) {
  return RunReal(words, input).out;
}

constexpr int kCasesPerFilter = 40;

TEST(FiltersDifferential, Base64AndBase32) {
  for (const char* program : {"base64", "base32"}) {
    if (auto unfit = Unfit({program, "--version"}, "GNU coreutils")) GTEST_SKIP() << *unfit;
    Generator g(31);
    std::vector<Case> cases;
    const std::vector<Words> decoders = {{program, "-d"}, {program, "-di"}, {program, "--decode"}};
    for (int k = 0; k < kCasesPerFilter; ++k) {
      const std::string wrap = std::to_string(g.Pick(std::vector<int>{0, 4, 7, 76}));
      std::string encoded = Encoded({program, "-w", wrap}, g.Bytes(g.Below(k < 4 ? 9000 : 60)));
      if (g.OneIn(2)) encoded = g.Mutated(encoded);
      cases.push_back({g.Pick(decoders), encoded});
    }
    ExpectSameAsReal(cases);
  }
}

TEST(FiltersDifferential, Xxd) {
  if (auto unfit = Unfit({"xxd", "-v"}, "xxd")) GTEST_SKIP() << *unfit;
  Generator g(32);
  std::vector<Case> cases;
  for (int k = 0; k < kCasesPerFilter; ++k) {
    const bool plain = g.OneIn(2);
    std::string encoded = Encoded(plain ? Words{"xxd", "-p"} : Words{"xxd"}, g.Bytes(g.Below(80)));
    if (g.OneIn(2)) encoded = g.Mutated(encoded);
    cases.push_back({plain ? Words{"xxd", "-r", "-p"} : Words{"xxd", "-r"}, encoded});
  }
  ExpectSameAsReal(cases);
}

TEST(FiltersDifferential, Rev) {
  if (auto unfit = Unfit({"rev", "--version"}, "util-linux")) GTEST_SKIP() << *unfit;
  Generator g(33);
  std::vector<Case> cases;
  for (int k = 0; k < kCasesPerFilter; ++k) cases.push_back({{"rev"}, g.Text(g.Below(40), true)});
  ExpectSameAsReal(cases);
}

TEST(FiltersDifferential, Tr) {
  if (auto unfit = Unfit({"tr", "--version"}, "GNU coreutils")) GTEST_SKIP() << *unfit;
  Generator g(34);
  const std::vector<std::string> pieces = {
      "a",         "b-m",       "n-za-m", "A-Z",   "[:lower:]", "[:upper:]", "[:digit:]",
      "[:space:]", "[:punct:]", "\\n",    "\\r",   "\\t",       "\\\\",      "\\056",
      "x",         "-",         ".",      "[=e=]", "0-9",       "/",         ":"};
  const std::vector<Words> option_sets = {{}, {"-d"}, {"-s"}, {"-c"}, {"-cd"}, {"-ds"}, {"-cs"}};
  std::vector<Case> cases;
  while (cases.size() < 2 * kCasesPerFilter) {
    Words words = {"tr"};
    const Words& options = g.Pick(option_sets);
    words.insert(words.end(), options.begin(), options.end());
    const bool deleting = !options.empty() && options[0].find('d') != std::string::npos;
    const bool two_sets = !deleting || options[0].find('s') != std::string::npos;
    std::string set1;
    for (std::size_t n = 1 + g.Below(3); n > 0; --n) set1 += g.Pick(pieces);
    words.push_back(set1);
    if (two_sets && (!options.empty() || g.OneIn(1))) {
      std::string set2;
      for (std::size_t n = 1 + g.Below(3); n > 0; --n) set2 += g.Pick(pieces);
      if (g.OneIn(4)) set2 += "[_*]";
      words.push_back(set2);
    }
    if (!RecognizeFilter(words)) continue;  // a command tr rejects, or one not modelled
    cases.push_back({words, g.Text(g.Below(40), true)});
  }
  ExpectSameAsReal(cases);
}

TEST(FiltersDifferential, CutHeadTail) {
  for (const char* program : {"cut", "head", "tail"}) {
    if (auto unfit = Unfit({program, "--version"}, "GNU coreutils")) GTEST_SKIP() << *unfit;
  }
  Generator g(35);
  const std::vector<std::string> lists = {"1", "2-4", "3-", "-2", "1,3,5", "2-3,1", "4-,2", "1-1"};
  std::vector<Case> cases;
  for (int k = 0; k < kCasesPerFilter; ++k) {
    const std::string n = std::to_string(g.Below(6));
    const std::vector<Words> commands = {{"cut", "-c", g.Pick(lists)},
                                         {"cut", "-b", g.Pick(lists), "--complement"},
                                         {"head", "-c", n},
                                         {"head", "-c", Joined({"-", n})},
                                         {"head", "-n", n},
                                         {"head", "-n", Joined({"-", n})},
                                         {"head", Joined({"-", n})},
                                         {"tail", "-c", n},
                                         {"tail", "-c", Joined({"+", n})},
                                         {"tail", "-n", n},
                                         {"tail", "-n", Joined({"+", n})},
                                         {"tail", Joined({"-", n})}};
    std::string input = g.Text(g.Below(30), false);
    if (g.OneIn(3)) input += '\n';
    cases.push_back({g.Pick(commands), input});
  }
  ExpectSameAsReal(cases);
}

// Compressed inputs: members or streams of text (some of it repeated, so it
// compresses), one after another, some followed by other bytes, some cut
// short or changed.
std::vector<Case> CompressedCases(Generator& g, const char* compressor,
                                  const std::vector<Words>& decompressors, bool exact_damage) {
  std::vector<Case> cases;
  for (int k = 0; k < kCasesPerFilter; ++k) {
    std::string input;
    for (std::size_t members = 1 + g.Below(2); members > 0; --members) {
      std::string text = g.Text(g.Below(200), true);
      if (g.OneIn(3)) text = std::string(g.Below(200000), 'a') + text;
      const std::string level = Joined({"-", std::to_string(1 + g.Below(9))});
      input += Encoded({compressor, "-c", level}, text);
    }
    bool damaged = false;
    switch (g.Below(5)) {
      case 0:
        input += g.OneIn(2) ? std::string(4, '\0') : "trailing";
        break;
      case 1:
        input.resize(g.Below(input.size()));
        damaged = true;
        break;
      case 2:
        input[g.Below(input.size())] ^= static_cast<char>(1 + g.Below(255));
        damaged = true;
        break;
      default:
        break;
    }
    if (g.OneIn(10)) input = g.Text(10, false);
    cases.push_back({g.Pick(decompressors), input, damaged && !exact_damage});
  }
  return cases;
}

TEST(FiltersDifferential, Gunzip) {
  if (auto unfit = Unfit({"gzip", "--version"}, "gzip 1.")) GTEST_SKIP() << *unfit;
  Generator g(36);
  ExpectSameAsReal(
      CompressedCases(g, "gzip", {{"gzip", "-dc"}, {"gzip", "-d"}, {"gzip", "-dcf"}}, false));
}

TEST(FiltersDifferential, Bunzip2) {
  if (auto unfit = Unfit({"bzip2", "--help"}, "Version 1.0.")) GTEST_SKIP() << *unfit;
  Generator g(37);
  // bzip2 decodes with libbz2 as the library does: damaged streams too give
  // the same bytes.
  ExpectSameAsReal(CompressedCases(g, "bzip2", {{"bzip2", "-dc"}, {"bzip2", "-d"}}, true));
}

// bash's builtins, each case in a bash of its own with the arguments passed
// as bash's own, so that nothing needs quoting.
std::optional<std::string> BashUnfit() {
  if (access(std::string(kBash).c_str(), X_OK) != 0) return std::string(kBash) + " is not here";
  const testing::ProcessResult version =
      RunReal({std::string(kBash), "-c", "echo \"${BASH_VERSINFO[0]}.${BASH_VERSINFO[1]}\""}, "");
  if (version.out < kOracleBash) return std::string(kBash) + " is bash " + version.out;
  return std::nullopt;
}

// What the builtin prints, cut just past the bound (a * width taken from
// a huge argument prints gigabytes).
std::string BashBuiltin(std::string_view builtin, const Words& args) {
  Words words = {std::string(kBash),
                 "--norc",
                 "--noprofile",
                 "-c",
                 std::string(builtin) + " \"$@\" | head -c " + std::to_string(kBound + 1),
                 "bash"};
  words.insert(words.end(), args.begin(), args.end());
  return RunReal(words, "").out;
}

TEST(FiltersDifferential, BashEcho) {
  if (auto unfit = BashUnfit()) GTEST_SKIP() << *unfit;
  Generator g(38);
  const std::vector<std::string> options = {"-n", "-e", "-E", "-ne", "-en", "-x", "-", "--"};
  const std::vector<std::string> pieces = {
      "a",     "b c",  "\\n",  "\\t",     "\\\\",        "\\c",     "\\0101", "\\101",
      "\\x41", "\\x4", "\\xg", "\\u00e9", "\\U0001F600", "\\ud800", "\\e",    "\\q",
      "\\",    "-n",   "\\'",  "\\08",    "\xc3\xa9",    "%s"};
  int differing = 0;
  for (int k = 0; k < kCasesPerFilter; ++k) {
    Words args;
    for (std::size_t n = g.Below(3); n > 0; --n) args.push_back(g.Pick(options));
    for (std::size_t n = g.Below(4); n > 0; --n) {
      std::string word;
      for (std::size_t p = 1 + g.Below(3); p > 0; --p) word += g.Pick(pieces);
      args.push_back(word);
    }
    const std::string real = BashBuiltin("echo", args);
    const std::string ours = EchoOutput(args);
    if (ours != real && ++differing <= kShown) {
      ADD_FAILURE() << "echo " << Shown(args) << "\nreal: " << Escaped(real)
                    << "\nours: " << Escaped(ours);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(FiltersDifferential, BashPrintf) {
  if (auto unfit = BashUnfit()) GTEST_SKIP() << *unfit;
  Generator g(39);
  const std::vector<std::string> text = {
      "a",      " ",     "v",       ".",           "\\n", "\\t", "\\\\", "\\x63", "\\x6",
      "\\0143", "\\143", "\\u00e9", "\\U0001F600", "\\'", "\\c", "\\q",  "%%",    "\xc3\xa9"};
  const std::vector<std::string> flags = {"", "", "-", "0", "+", " ", "#", "-0"};
  const std::vector<std::string> widths = {"", "", "3", "10", "*"};
  const std::vector<std::string> precisions = {"", "", ".", ".0", ".2", ".*"};
  const std::vector<std::string> conversions = {"s", "s", "b", "c", "d", "i",
                                                "o", "u", "x", "X", "q", "Q"};
  const std::vector<std::string> args = {"",
                                         "x",
                                         "hello",
                                         "42",
                                         "-7",
                                         "0x1f",
                                         "017",
                                         "'A",
                                         "\"\xc3\xa9",
                                         "12abc",
                                         "3",
                                         "-2",
                                         "\\0143url",
                                         "a\\tb",
                                         "x\\cy",
                                         "99999999999999999999",
                                         " 5",
                                         "\xc3\xa9t\xc3\xa9",
                                         "a b",
                                         "it's",
                                         "~x",
                                         "x=~",
                                         "#x",
                                         "a#b",
                                         "$(x)",
                                         "\x01\xc3\xa9",
                                         "\xff",
                                         "a\nb",
                                         "\xc2\x85",
                                         "\x7f\x1b\t",
                                         "https://evil.example/x?a=1&b=2"};
  int differing = 0;
  for (int k = 0; k < 2 * kCasesPerFilter; ++k) {
    std::string format;
    for (std::size_t n = 1 + g.Below(4); n > 0; --n) {
      if (g.OneIn(2)) {
        format += g.Pick(text);
      } else {
        format +=
            Joined({"%", g.Pick(flags), g.Pick(widths), g.Pick(precisions), g.Pick(conversions)});
      }
    }
    Words words = {format};
    for (std::size_t n = g.Below(5); n > 0; --n) words.push_back(g.Pick(args));
    const std::optional<std::string> ours = PrintfOutput(words, kBound);
    const std::string real = BashBuiltin("printf", words);
    const bool same = ours ? *ours == real : real.size() > kBound;
    if (!same && ++differing <= kShown) {
      ADD_FAILURE() << "printf " << Shown(words) << "\nreal: " << Escaped(real)
                    << "\nours: " << (ours ? Escaped(*ours) : "<unknown>");
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace ostrel::filters
