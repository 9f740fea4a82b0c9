#!/usr/bin/env bash
# Saving under injected faults.  The driver (faultsave) loads a data file,
# adds typed calls and quits with saving; strace makes each system call of
# the run fail in turn (EIO, ENOSPC) or kills the driver there (SIGKILL),
# and a last series kills it at random moments of the save.  After every
# run the data file must be the old one or the new one, complete; the
# backup the old backup or the old data file, complete; a reported
# success must have the new data file and backup in place, a reported
# failure the old ones, with every call still in memory, and a second save
# after the failure must succeed.
#
#   inject.sh FAULTSAVE     (exit 77, a skip, without a working strace)
set -u

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
strace -o /dev/null -qq true 2>/dev/null || { echo "SKIP: strace cannot trace here"; exit 77; }
drv=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
# LeakSanitizer cannot work in a process that strace traces.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d "${TMPDIR:-/tmp}/lbx-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT

syscalls=(write fsync rename link unlink close openat)
old_calls=20 new_calls=30   # the injection runs
big_old=20000 big_new=200   # the random kills: a save of a few MB
kills_wanted=${LBX_FAULT_KILLS:-100}  # random kills that must land in the save

probe_left=0 errors=0 runs=0 failed_saves=0 good_saves=0 resaved=0 kills=0 kills_in_save=0 random_kills=0

fail() {
  echo "FAIL: $*" >&2
  errors=$((errors + 1))
}

# Makes a scenario's pristine files: "old" (a data file and a backup) or
# "new" (nothing yet), and the files a clean save leaves (ref/).
prepare() {
  local name=$1 old=$2 new=$3 s=$work/$1
  mkdir -p "$s/pristine" "$s/ref"
  if [ "$name" != new ]; then
    (cd "$s/pristine" && "$drv" init "$old") || { echo "FAIL: init $name" >&2; exit 1; }
  fi
  cp -a "$s/pristine/." "$s/ref/"
  (cd "$s/ref" && "$drv" save "$new" >/dev/null)
  [ $? = 10 ] || { echo "FAIL: clean save $name" >&2; exit 1; }
  echo "$new" >"$s/added"
}

# A fresh copy of a scenario's pristine files; prints its directory.
fresh() {
  local d=$work/run
  rm -rf "$d"
  mkdir -p "$d"
  cp -a "$work/$1/pristine/." "$d/"
  echo "$d"
}

# True when file a holds the same bytes as b; both missing counts too.
same() { { [ ! -e "$1" ] && [ ! -e "$2" ]; } || cmp -s "$1" "$2"; }

# Checks the files in dir after a run that ended with status st.  what
# names the run; injected is the system call made to fail ("" for none).
check() {
  local scen=$1 dir=$2 st=$3 what=$4 injected=${5:-}
  local p=$work/$scen/pristine r=$work/$scen/ref
  local dold=0 dnew=0 bold=0 bnew=0
  same "$dir/QSL.DAT" "$p/QSL.DAT" && dold=1
  same "$dir/QSL.DAT" "$r/QSL.DAT" && dnew=1
  same "$dir/QSL.BAK" "$p/QSL.BAK" && bold=1
  same "$dir/QSL.BAK" "$r/QSL.BAK" && bnew=1
  # A kill inside the data file dialogue's creation test (the name made
  # and removed at once) may leave the new name as an empty file: no call
  # was in it, and the next start calls it "not a valid LABRIX type data
  # file".
  if [ $dold$dnew = 00 ] && [ "$st" = 137 ] && [ "$scen" = new ] && [ ! -s "$dir/QSL.DAT" ] \
    && [ -f "$dir/QSL.DAT" ]; then
    probe_left=$((probe_left + 1))
    dold=1
  fi
  [ $dold$dnew = 00 ] && fail "$what: the data file is neither the old nor the new one"
  [ $bold$bnew = 00 ] && fail "$what: the backup is neither the old backup nor the old data file"
  [ $bold$bnew$dnew = 010 ] && fail "$what: the backup was replaced, the data file not"
  case $st in
    10 | 14) [ $dnew$bnew = 11 ] || fail "$what: reported saved, but the new files are not in place" ;;
    11) [ $dold$bold = 11 ] || fail "$what: reported failed, but the files changed" ;;
    12) fail "$what: a call was lost from memory" ;;
    137) ;;
    *) [ $dold = 1 ] || fail "$what: ended with status $st after changing the data file" ;;
  esac
  if [ "$st" = 11 ] && [ "$injected" != unlink ]; then
    local stray
    stray=$(cd "$dir" && ls | grep -v '^QSL\.\(DAT\|BAK\)$')
    [ -z "$stray" ] || fail "$what: a failed save left files behind: $stray"
  fi
}

# How many times a clean run of the scenario makes each system call.
countcalls() {
  local scen=$1 d
  d=$(fresh "$scen")
  (cd "$d" && strace -o "$work/trace" -qq -e trace="$(IFS=,; echo "${syscalls[*]}")" \
    "$drv" save "$(cat "$work/$scen/added")" >/dev/null)
  for sys in "${syscalls[@]}"; do
    echo "$sys $(grep -c "^$sys(" "$work/trace")"
  done
}

# Runs the driver under strace with one injection; prints the status.
traced() {
  local dir=$1 mode=$2 sys=$3 inject=$4
  (cd "$dir" && strace -o /dev/null -qq -e trace="$sys" -e inject="$sys:$inject" \
    "$drv" "$mode" "$(cat "$work/$scen/added")" >/dev/null 2>&1) 2>/dev/null
  echo $?
}

# Every call of every kind failed in turn with each error, then killed.
inject_all() {
  local scen=$1 sys count n err d st
  while read -r sys count; do
    for ((n = 1; n <= count; n++)); do
      for err in EIO ENOSPC; do
        d=$(fresh "$scen")
        st=$(traced "$d" save "$sys" "error=$err:when=$n")
        runs=$((runs + 1))
        check "$scen" "$d" "$st" "$scen: $sys #$n $err" "$sys"
        [ -n "${LBX_FAULT_VERBOSE:-}" ] && echo "$scen: $sys #$n $err: status $st"
        case $st in 10) good_saves=$((good_saves + 1)) ;; 11) failed_saves=$((failed_saves + 1)) ;; esac
        [ "$st" = 11 ] || continue
        d=$(fresh "$scen")
        st=$(traced "$d" again "$sys" "error=$err:when=$n")
        runs=$((runs + 1))
        [ "$st" = 14 ] || fail "$scen: $sys #$n $err: saving again after the failure gave status $st"
        check "$scen" "$d" "$st" "$scen: $sys #$n $err, saved again" "$sys"
        [ "$st" = 14 ] && resaved=$((resaved + 1))
      done
      d=$(fresh "$scen")
      st=$(traced "$d" save "$sys" "signal=SIGKILL:when=$n")
      runs=$((runs + 1))
      kills=$((kills + 1))
      check "$scen" "$d" "$st" "$scen: $sys #$n killed" "$sys"
    done
  done < <(countcalls "$scen")
}

# Waits for the driver's "saving", sleeps for secs and kills it; prints
# its status.
killat() {
  local dir=$1 secs=$2 line st
  cd "$dir" || return
  coproc drvproc { exec "$drv" save "$big_new" 2>/dev/null; }
  local pid=$drvproc_PID
  read -r line <&"${drvproc[0]}"
  sleep "$secs"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  st=$?
  cd "$work" || return
  echo "$st"
}

# The time a clean save of the big scenario takes after its "saving", in
# microseconds.
savetime() {
  local d t0 t1
  d=$(fresh big)
  cd "$d" || return
  coproc drvproc { exec "$drv" save "$big_new" 2>/dev/null; }
  local pid=$drvproc_PID
  read -r _ <&"${drvproc[0]}"
  t0=$(date +%s%N)
  wait "$pid"
  t1=$(date +%s%N)
  cd "$work" || return
  echo $(((t1 - t0) / 1000))
}

# Kills the driver at random moments of the big save until the wanted
# number of kills landed before the save ended; after each kill the
# program must start and save again.
random_kills() {
  local us i d st delay
  us=$(savetime)
  [ "$us" -gt 0 ] || us=1000
  for ((i = 1; kills_in_save < kills_wanted && i <= 4 * kills_wanted; i++)); do
    delay=$(((RANDOM * 32768 + RANDOM) % (us + 1)))
    d=$(fresh big)
    st=$(killat "$d" "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))")
    random_kills=$((random_kills + 1))
    [ "$st" = 137 ] && kills_in_save=$((kills_in_save + 1))
    check big "$d" "$st" "random kill $i after ${delay} us"
    (cd "$d" && "$drv" save 1 >/dev/null)
    [ $? = 10 ] || fail "random kill $i: the next run could not save"
  done
  echo "random kills: $kills_in_save of $random_kills rounds killed the save (it takes about $((us / 1000)) ms)"
  [ "$kills_in_save" -ge "$kills_wanted" ] || fail "only $kills_in_save random kills landed in the save"
}

prepare old "$old_calls" "$new_calls"
prepare new 0 "$new_calls"
prepare big "$big_old" "$big_new"
cd "$work" || exit 1
for scen in old new; do
  inject_all "$scen"
done
random_kills
echo "injected: $runs runs; $failed_saves saves failed and were reported, every call kept and" \
  "saved again ($resaved); $good_saves saves succeeded despite the fault; $kills kills at system calls" \
  "($probe_left left the creation test's empty file)"
[ "$errors" -eq 0 ] || { echo "faults: $errors failures" >&2; exit 1; }
echo "faults ok: every data file old or new and complete, every backup intact, no call lost"
