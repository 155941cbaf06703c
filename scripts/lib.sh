# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=bash
# Shell helpers for the scripts in this folder; sourced, not run. They use
# only what macOS and Linux both have.

# The folder of one build, by name: "release" (the Release programs that the
# demo, the benchmarks and the real-host tier run; $OSTREL_RELEASE_BUILD_DIR
# moves it), "asan" (scripts/test; $OSTREL_TEST_BUILD_DIR moves it), and
# otherwise build/<name> in the clone: fuzz, bench, package, release-gcc,
# macos-<target>, hosts-cache, differential, ci-*.log.
build_dir() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  case $1 in
    release) echo "${OSTREL_RELEASE_BUILD_DIR:-$root/build/release}" ;;
    asan) echo "${OSTREL_TEST_BUILD_DIR:-$root/build/asan}" ;;
    *) echo "$root/build/$1" ;;
  esac
}

# The number of processors online, 2 when the system does not say.
cpu_count() {
  getconf _NPROCESSORS_ONLN 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2
}

# 1 where AddressSanitizer can detect leaks (Linux), 0 elsewhere (macOS).
leak_detection() {
  if [ "$(uname -s)" = Linux ]; then echo 1; else echo 0; fi
}

# Sanitizer settings for test runs, unless the caller set them.
export_sanitizer_options() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=$(leak_detection):abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}

# The size of a file in bytes.
file_size() {
  local size
  size=$(wc -c <"$1")
  echo $((size))
}

# The folder where scripts keep what they download or build once and reuse
# across runs and clones (a pinned Node, a Debian root, cross libraries):
# $OSTREL_CACHE_DIR, else the user's cache folder. Never inside the clone, so
# a fresh clone on a warm machine still finds it.
cache_dir() {
  echo "${OSTREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qz-ostrel-hook}"
}

# Debian only, below: the machine's own apt configuration names the archive.

# Prints "URI KEYRING" of the machine's main Debian archive entry (the one that
# carries the release suite, not the security one), from deb822 or one-line
# source lists.
debian_archive() {
  local f uri="" keyring="" suites=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Read stanza by stanza.
    while IFS= read -r line || [ -n "$line" ]; do
      case "$line" in
        URIs:*) uri=$(awk '{print $2}' <<<"$line") ;;
        Suites:*) suites=${line#Suites:} ;;
        Signed-By:*) keyring=$(awk '{print $2}' <<<"$line") ;;
        "")
          if [ -n "$uri" ] && [[ " $suites " != *-security* ]]; then
            echo "$uri ${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"; return 0
          fi
          uri="" keyring="" suites="" ;;
      esac
    done <"$f"
    if [ -n "$uri" ] && [[ " $suites " != *-security* ]]; then
      echo "$uri ${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"; return 0
    fi
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' "$f")
    if [ -n "$uri" ]; then
      echo "$uri /usr/share/keyrings/debian-archive-keyring.gpg"; return 0
    fi
  done
  return 1
}

# Runs a command as root: directly when already root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs Debian packages with apt-get, reading the package lists first on a
# machine that has none yet.
apt_install() {
  compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null || as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Downloads Debian source package $1 from suite $2 (its .dsc and archives)
# into folder $3, through a deb-src entry for the machine's own Debian archive
# kept in a folder of its own: the machine's apt configuration and package
# lists are left as they are.
fetch_debian_source() {
  local package=$1 suite=$2 dest archive uri keyring
  mkdir -p "$3"
  dest=$(cd "$3" && pwd)
  archive=$(debian_archive) || {
    echo "no Debian archive found in the apt configuration" >&2
    return 1
  }
  read -r uri keyring <<<"$archive"
  local apt_dir=$dest/.apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts"
  echo "deb-src [signed-by=$keyring] $uri $suite main" >"$apt_dir/sources.list"
  local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
                  -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" update -qq
  (cd "$dest" && apt-get "${apt_opts[@]}" source --download-only -qq "$package" >/dev/null)
}

# Unpacks the upstream archive of Debian source package $1, fetched into
# folder $2, into folder $3 and prints its upstream version.
unpack_debian_orig() {
  local package=$1 from=$2 dest=$3 origs
  origs=("$from/${package}"_*.orig.tar.*)
  [ -f "${origs[0]}" ] || {
    echo "no $package source archive was fetched" >&2
    return 1
  }
  mkdir -p "$dest"
  tar -xf "${origs[0]}" -C "$dest" --strip-components=1
  local name=${origs[0]##*/}
  name=${name#"${package}"_}
  echo "${name%%.orig.tar.*}"
}
