#!/usr/bin/env bash
# Installs what LABRIX needs on Debian: "run" for building and running it,
# "test" for the tests as well.
set -euo pipefail
need=(cmake g++ make pkg-config libncurses-dev)
[ "${1:-run}" = test ] && need+=(libgtest-dev tmux strace clang libclang-rt-14-dev python3 hamradio-files)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "LABRIX needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
