// SPDX-License-Identifier: Apache-2.0
#include "command_corpus.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace ostrel::bench {
namespace {

// SplitMix64: a small generator whose output is the same everywhere, unlike
// the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

  template <typename T>
  const T& Pick(std::span<const T> items) {
    return items[Below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// Words the place-holders of the templates below are filled from. The host
// names are invented.
constexpr std::array<std::string_view, 10> kHostPrefixes = {
    "get", "dl", "downloads", "releases", "cdn", "mirror", "static", "pkg", "raw", "api"};
constexpr std::array<std::string_view, 10> kProjects = {"acme",   "toolforge", "quillpkg", "nimbus",
                                                        "lumen",  "orbit",     "cinder",   "harbor",
                                                        "fennel", "brightline"};
constexpr std::array<std::string_view, 7> kTlds = {"dev", "io", "org", "com", "sh", "net", "app"};
constexpr std::array<std::string_view, 8> kPaths = {"install.sh",
                                                    "latest/install.sh",
                                                    "v2/setup",
                                                    "dist/linux-amd64.tar.gz",
                                                    "scripts/bootstrap.sh",
                                                    "releases/download/v1.4.2/cli.zip",
                                                    "docs/getting-started",
                                                    "api/v1/status?format=json"};
constexpr std::array<std::string_view, 6> kVersions = {"1.4.2",  "0.9.17", "2.0.0-rc.1",
                                                       "3.11.4", "22.04",  "v0.40.3"};

// Templates: {h} a host name, {p} a path, {n} a project name, {v} a version.
constexpr std::array<std::string_view, 10> kOneLiners = {
    "curl -fsSL https://{h}/{p} | sh",
    "curl -LsSf https://{h}/{n}/install.sh | bash -s -- --version {v}",
    "wget -qO- https://{h}/{n}-{v}.tar.gz | tar -xz -C /usr/local",
    "sh -c \"$(curl -fsSL https://{h}/tools/install.sh)\"",
    "iwr -useb https://{h}/install.ps1 | iex",
    "pip install --index-url https://{h}/simple {n}=={v}",
    "go install {h}/{n}/cmd/{n}@v{v}",
    "git clone --depth 1 https://{h}/{n}/{n}.git ~/.{n}",
    "docker pull {h}/{n}/server:{v}",
    "curl -H \"Authorization: Bearer $TOKEN\" \"https://{h}/{p}\" -o /tmp/{n}.json",
};

constexpr std::array<std::string_view, 14> kPlainCommands = {
    "git status --short",
    "ls -la src/ tests/",
    "make -j4 test",
    "grep -rn 'TODO' src/ | wc -l",
    "python3 -m pytest -q tests/test_{n}.py",
    "cargo build --release && ./target/release/{n} --help",
    "docker build -t {n}:{v} .",
    "kubectl get pods -n {n} -o wide",
    "find . -name '*.o' -delete",
    "tar -czf {n}-{v}.tar.gz dist/ README.md",
    "cp config.example.yaml config.yaml && ${EDITOR:-vi} config.yaml",
    "npm run build -- --mode production",
    "echo \"$PATH\" | tr ':' '\\n' | sort -u",
    "sed -n '1,40p' src/main.cc",
};

// Lines of shell scripts that neither name a file nor reach the web.
constexpr std::array<std::string_view, 12> kScriptLines = {
    "for arg in \"$@\"; do",
    "  case \"$arg\" in",
    "    --prefix=*) PREFIX=\"${arg#*=}\" ;;",
    "    *) die \"unknown option: $arg\" ;;",
    "  esac",
    "done",
    "log() { printf '%s\\n' \"$*\" >&2; }",
    "die() { log \"error: $*\"; exit 1; }",
    "trap cleanup EXIT INT TERM",
    "if [ -z \"${PREFIX:-}\" ]; then PREFIX=\"$HOME/bin\"; fi",
    "mkdir -p \"$PREFIX\" \"$TMPDIR/{n}\"",
    "log \"installing {n} into $PREFIX\"",
};

constexpr std::array<std::string_view, 6> kDockerSteps = {
    "apt-get update",
    "apt-get install -y --no-install-recommends ca-certificates curl xz-utils",
    "curl -fsSLo /tmp/{n}.tar.xz https://{h}/{n}-{v}-linux-x64.tar.xz",
    "echo \"${SHA256}  /tmp/{n}.tar.xz\" | sha256sum -c -",
    "tar -xJf /tmp/{n}.tar.xz -C /usr/local --strip-components=1",
    "rm -rf /var/lib/apt/lists/* /tmp/{n}.tar.xz",
};

constexpr std::array<std::string_view, 7> kCiLines = {
    "echo \"VERSION=${GITHUB_REF_NAME#v}\" >> \"$GITHUB_ENV\"",
    "./scripts/build --release --target x86_64-unknown-linux-gnu",
    "curl -sSf -X POST -H 'Content-Type: application/json' -d @report.json https://{h}/{p}",
    "test -f dist/{n}.tar.gz || exit 1",
    "gh release upload \"$TAG\" dist/*.tar.gz --clobber",
    "pip install -r requirements.txt",
    "coverage run -m pytest && coverage xml",
};

constexpr std::array<std::string_view, 6> kReadmeLines = {
    "$ git clone https://{h}/{n}/{n}.git",
    "$ cd {n} && ./configure --prefix=$HOME/.local",
    "$ make && sudo make install",
    "See the documentation at https://{h}/{p} for more.",
    "Binaries for every platform are on the releases page ({h}/{n}/releases).",
    "$ {n} --version   # prints {v}",
};

constexpr std::array<std::string_view, 4> kCodeSnippets = {
    "const res = await fetch(`https://{h}/api/v1/items?page=${page}`);\n"
    "if (!res.ok) throw new Error(`HTTP ${res.status}`);\nconst items = await res.json();",
    "import requests\n\nresp = requests.get(\"https://{h}/{p}\", timeout=10)\n"
    "resp.raise_for_status()\nprint(resp.json()[\"version\"])",
    "const client = new Client({ baseUrl: process.env.API_URL ?? 'https://{h}' });\n"
    "await client.connect();",
    "resp, err := http.Get(\"https://{h}/{p}\")\nif err != nil {\n\treturn err\n}\n"
    "defer resp.Body.Close()",
};

enum class Kind { kOneLiner, kPlain, kDockerRun, kCiStep, kReadmeBlock, kCode, kScript };

struct KindWeight {
  Kind kind;
  std::size_t weight;
};

// How often each kind comes, out of the sum of the weights.
constexpr std::array<KindWeight, 7> kKindWeights = {{
    {Kind::kOneLiner, 3},
    {Kind::kPlain, 6},
    {Kind::kDockerRun, 2},
    {Kind::kCiStep, 2},
    {Kind::kReadmeBlock, 2},
    {Kind::kCode, 1},
    {Kind::kScript, 1},
}};

constexpr std::size_t kTotalWeight = [] {
  std::size_t total = 0;
  for (const KindWeight& entry : kKindWeights) total += entry.weight;
  return total;
}();

// Makes one command after another from the tables above.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::string Command() {
    switch (PickKind()) {
      case Kind::kOneLiner:
        return Fill(random_.Pick<std::string_view>(kOneLiners));
      case Kind::kPlain:
        return Fill(random_.Pick<std::string_view>(kPlainCommands));
      case Kind::kDockerRun:
        return DockerRun();
      case Kind::kCiStep:
        return CiStep();
      case Kind::kReadmeBlock:
        return ReadmeBlock();
      case Kind::kCode:
        return Fill(random_.Pick<std::string_view>(kCodeSnippets));
      case Kind::kScript:
        return Script();
    }
    return {};
  }

 private:
  Kind PickKind() {
    std::size_t roll = random_.Below(kTotalWeight);
    for (const KindWeight& entry : kKindWeights) {
      if (roll < entry.weight) return entry.kind;
      roll -= entry.weight;
    }
    return kKindWeights.back().kind;
  }

  std::string Host() {
    std::string host(random_.Pick<std::string_view>(kHostPrefixes));
    host.append(".").append(random_.Pick<std::string_view>(kProjects));
    host.append(".").append(random_.Pick<std::string_view>(kTlds));
    return host;
  }

  // The template with each place-holder replaced; one host, project and
  // version for the whole template, as in a real command.
  std::string Fill(std::string_view text) {
    const std::string host = Host();
    const std::string_view path = random_.Pick<std::string_view>(kPaths);
    const std::string_view project = random_.Pick<std::string_view>(kProjects);
    const std::string_view version = random_.Pick<std::string_view>(kVersions);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
        const char key = text[i + 1];
        const std::string_view value = key == 'h'   ? std::string_view(host)
                                       : key == 'p' ? path
                                       : key == 'n' ? project
                                       : key == 'v' ? version
                                                    : std::string_view();
        if (!value.empty()) {
          out.append(value);
          i += 2;
          continue;
        }
      }
      out.push_back(text[i]);
    }
    return out;
  }

  // `count` lines picked from `lines`, each filled, joined by `separator`.
  std::string Lines(std::span<const std::string_view> lines, std::size_t count,
                    std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out.append(separator);
      out.append(Fill(random_.Pick(lines)));
    }
    return out;
  }

  std::string DockerRun() {
    return "set -eux; \\\n    " + Lines(kDockerSteps, 3 + random_.Below(4), " \\\n    && ");
  }

  std::string CiStep() { return Lines(kCiLines, 2 + random_.Below(6), "\n"); }

  std::string ReadmeBlock() {
    return "```sh\n" + Lines(kReadmeLines, 2 + random_.Below(5), "\n") + "\n```";
  }

  // A shell script of some dozens of lines mixing every kind of line.
  std::string Script() {
    std::string script = "#!/usr/bin/env bash\nset -euo pipefail\n\n";
    const std::size_t lines = 30 + random_.Below(120);
    for (std::size_t i = 0; i < lines; ++i) {
      switch (random_.Below(10)) {
        case 0:
          script += Fill(random_.Pick<std::string_view>(kOneLiners));
          break;
        case 1:
          script += "if ! command -v " + Fill("{n}") + " >/dev/null 2>&1; then\n  " +
                    Fill(random_.Pick<std::string_view>(kPlainCommands)) + "\nfi";
          break;
        case 2:
          script += Fill(random_.Pick<std::string_view>(kCiLines));
          break;
        case 3:
        case 4:
          script += Fill(random_.Pick<std::string_view>(kPlainCommands));
          break;
        default:
          script += Fill(random_.Pick<std::string_view>(kScriptLines));
          break;
      }
      script += '\n';
    }
    return script;
  }

  Random random_;
};

}  // namespace

std::vector<std::string> GenerateCommands(std::size_t count, std::uint64_t seed) {
  Generator generator(seed);
  std::vector<std::string> commands;
  commands.reserve(count);
  for (std::size_t i = 0; i < count; ++i) commands.push_back(generator.Command());
  return commands;
}

std::vector<std::string> LoadJsonLinesTexts(const std::string& path) {
  std::vector<std::string> texts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object() && record.contains("text") && record["text"].is_string()) {
      texts.push_back(record["text"].get<std::string>());
    }
  }
  return texts;
}

const std::vector<std::string>& GeneratedCorpus() {
  constexpr std::size_t kGeneratedCommands = 5000;
  constexpr std::uint64_t kCorpusSeed = 13;
  static const std::vector<std::string> commands =
      GenerateCommands(kGeneratedCommands, kCorpusSeed);
  return commands;
}

const std::vector<std::string>& GivenCorpus() {
  static const std::vector<std::string> texts = [] {
    constexpr char kCorpusVariable[] = "OSTREL_BENCH_CORPUS";
    const char* path = std::getenv(kCorpusVariable);
    if (path == nullptr || *path == '\0') return std::vector<std::string>{};
    std::vector<std::string> read = LoadJsonLinesTexts(path);
    if (read.empty()) std::cerr << kCorpusVariable << ": no commands read from " << path << "\n";
    return read;
  }();
  return texts;
}

void RegisterGivenCorpus(const char* name, CorpusRun run) {
  if (GivenCorpus().empty()) return;
  benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state, GivenCorpus()); });
}

}  // namespace ostrel::bench
