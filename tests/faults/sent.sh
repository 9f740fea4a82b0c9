#!/usr/bin/env bash
# The history of QSOs sent across a kill in the middle of marking: the
# driver (faultsent) marks a first batch, then a second one larger, and
# strace kills it (kill -9) at each write and at the sync of the history.
# The history must then hold the first batch and whole lines of the second
# (a write cut short keeps the lines before it, as the journal keeps its
# records), never a torn line that counts, and the next mark must complete
# it.
#
#   sent.sh FAULTSENT     (exit 77, a skip, without a working strace)
set -u

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
strace -o /dev/null -qq true 2>/dev/null || { echo "SKIP: strace cannot trace here"; exit 77; }
drv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d "${TMPDIR:-/tmp}/lbx-sent.XXXXXX")
trap 'rm -rf "$work"' EXIT
errors=0
fail() {
  echo "FAIL: $*" >&2
  errors=$((errors + 1))
}

first=30 second=4000
# The driver's status 10 is a mark done.
# Kills the second mark at call n of sys on the history; the history must
# hold the first batch and whole lines of the second, and a mark after it
# both.
crash() {
  local sys=$1 n=$2 d=$work/$1-$2 st got
  mkdir -p "$d"
  (cd "$d" && "$drv" mark "$first" >/dev/null)
  [ $? = 10 ] || { fail "$sys $n: the first mark"; return; }
  (cd "$d" && strace -o /dev/null -qq -P "$d/QSL.DAT.SNT" -e trace="$sys" \
    -e inject="$sys:signal=SIGKILL:when=$n" "$drv" mark "$second" >/dev/null 2>&1) 2>/dev/null
  st=$?
  [ "$st" = 137 ] || { [ "$st" = 10 ] && return 1; fail "$sys $n: the driver ended with status $st"; return; }
  got=$(cd "$d" && "$drv" count 0)
  local sent unread
  read -r _ sent _ unread _ _ <<<"$got"
  [ "$unread" = 0 ] && [ "$sent" -ge "$first" ] && [ "$sent" -le "$second" ] ||
    fail "$sys $n: after the kill the history holds '$got'"
  (cd "$d" && "$drv" mark "$second" >/dev/null)
  [ $? = 10 ] || fail "$sys $n: the mark after the kill"
  got=$(cd "$d" && "$drv" count 0)
  [ "$got" = "sent $second unread 0 torn 0" ] || fail "$sys $n: after the next mark the history holds '$got'"
  return 0
}

for sys in write fsync; do
  for n in 1 2 3 4 5 6; do
    crash "$sys" "$n" || break
  done
done
[ "$errors" = 0 ] && echo "sent ok"
exit $((errors > 0))
