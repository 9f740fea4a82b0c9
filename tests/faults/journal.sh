#!/usr/bin/env bash
# The journal across a crash at the save: the driver (faultsave) types
# calls into the journal and quits with saving, and strace kills it (kill
# -9) at a named point: at the rename that puts the new data file in
# place, or after it, at the removal of the journal.  The next start must
# hold every call once: the calls the save put in the data file are never
# offered again, those it did not are.
#
#   journal.sh FAULTSAVE     (exit 77, a skip, without a working strace)
set -u

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
strace -o /dev/null -qq true 2>/dev/null || { echo "SKIP: strace cannot trace here"; exit 77; }
drv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d "${TMPDIR:-/tmp}/lbx-journal.XXXXXX")
trap 'rm -rf "$work"' EXIT
errors=0
fail() {
  echo "FAIL: $*" >&2
  errors=$((errors + 1))
}

old=20 typed=5
# Runs one crash: strace kills the driver at call n of sys (of those on
# path, when one is given); then the next start must hold want calls.
crash() {
  local what=$1 path=$2 sys=$3 n=$4 want=$5 d=$work/$1 st got
  local only=()
  [ -n "$path" ] && only=(-P "$path")
  mkdir -p "$d"
  (cd "$d" && "$drv" init "$old") || { fail "$what: init"; return; }
  (cd "$d" && strace -o /dev/null -qq "${only[@]}" -e trace="$sys" -e inject="$sys:signal=SIGKILL:when=$n" \
    "$drv" typed "$typed" >/dev/null 2>&1) 2>/dev/null
  st=$?
  [ "$st" = 137 ] || { fail "$what: the driver ended with status $st, not killed"; return; }
  [ -e "$d/QSL.DAT.JNL" ] || fail "$what: no journal after the crash"
  got=$(cd "$d" && "$drv" offer 0 2>/dev/null)
  [ "$got" = "calls $want" ] || { fail "$what: the next start holds '$got', not $want calls"; return; }
  echo "$what: killed at $sys #$n${path:+ of $path}; the next start holds $want calls"
}

# Killed at the rename that puts the new data file in place (the run's
# first): the data file is the old one, the calls are offered.
crash before-rename "" rename 1 $((old + typed))
# Killed at the rename of the backup, and as the journal goes: the calls
# are in the data file, and are not offered.
crash before-backup "" rename 2 $((old + typed))
crash after-rename QSL.DAT.JNL unlink 1 $((old + typed))

[ "$errors" -eq 0 ] || { echo "journal: $errors failures" >&2; exit 1; }
echo "journal ok: every call once after a crash at the save"
