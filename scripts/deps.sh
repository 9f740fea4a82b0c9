#!/usr/bin/env bash
# Installs what LABRIX needs on Debian (and Raspberry Pi OS): "run" for
# building and running it, "package" for its Debian package as well, and
# "test" for the tests, which build the package too.
set -euo pipefail
kind=${1:-run}
need=(cmake g++ make pkg-config libncurses-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core)
case $kind in
  package) need+=(dpkg-dev file) ;;
  test) need+=(dpkg-dev file lintian libgtest-dev tmux strace clang python3 hamradio-files poppler-utils) ;;
esac

# The clang runtime (libFuzzer and the sanitizers) that belongs to the
# installed clang; without one, the release's default, which belongs to
# its default clang.
clangrt() {
  local v
  if v=$(clang -dumpversion 2>/dev/null); then
    echo "libclang-rt-${v%%.*}-dev"
  else
    echo libclang-rt-dev
  fi
}

# The packages of the list that are not installed.
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install() {
  [ $# -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "$@"
  else
    echo "LABRIX needs these Debian packages: $*" >&2
    echo "Install them with: sudo apt-get install $*" >&2
    exit 1
  fi
}

[ "$kind" = test ] && need+=("$(clangrt)")
mapfile -t absent < <(missing "${need[@]}")
install "${absent[@]}"
