# SPDX-License-Identifier: Apache-2.0
# Shell helpers for the scripts in this folder; sourced, not run. They use
# only what macOS and Linux both have.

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
