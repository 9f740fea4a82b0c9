#!/usr/bin/env bash
# Builds the fuzzers with clang into build/fuzz and runs all of them (or
# those named: ./scripts/fuzz.sh bureau rdna) at once, each for
# LBX_FUZZ_TIME seconds (60 by default) on a copy of its seed corpus and
# reproducers.  Fails when any of them finds a fault; what
# it found is kept in build/fuzz/findings/NAME/.  With LBX_FUZZ_MERGE=1 the
# inputs that reached new code are merged into fuzz/corpus/NAME.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
secs=${LBX_FUZZ_TIME:-60}
dir=$top/build/fuzz
all=(bureau datafile rdimport rdna rdeqf generic1 generic2 adif sheets history)
names=("${@:-${all[@]}}")
for name in "${names[@]}"; do
  [[ " ${all[*]} " == *" $name "* ]] || { echo "no fuzzer named $name (there are: ${all[*]})" >&2; exit 2; }
done

echo "building the fuzzers with clang in $dir"
cmake -S "$top" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLBX_FUZZ=ON -DLBX_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null

# The fuzzers write every input to a file: in memory when there is room.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lbx-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The longest input a fuzzer makes: room for the shipped bureau list, and
# for more records than the fuzzers' memory limit holds.
maxlen() { [ "$1" = bureau ] && echo 32768 || echo 16384; }

# Runs one fuzzer in its own folder; its status is the fuzzer's.
runone() {
  local name=$1 w=$work/$1
  mkdir -p "$w/corpus"
  local src
  for src in "$top/fuzz/corpus/$name" "$top/fuzz/repro/$name"; do
    if [ -d "$src" ]; then find "$src" -type f ! -name 'README*' -exec cp {} "$w/corpus/" \; ; fi
  done
  # The fuzzer's scratch files go in its folder, removed with it.
  cd "$w" && TMPDIR=$w "$dir/fuzz/fuzz_$name" -max_total_time="$secs" -max_len="$(maxlen "$name")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$w/" corpus >"$w/log" 2>&1
}

echo "running ${#names[@]} fuzzers at once for $secs s: ${names[*]}"
pids=()
for name in "${names[@]}"; do
  runone "$name" &
  pids+=($!)
done
# How far they are, every 15 seconds, until their time is up.
(
  at=0
  while [ $((at + 15)) -lt "$secs" ]; do
    sleep 15
    at=$((at + 15))
    echo "  fuzzing: $at of $secs s"
  done
) &
ticker=$!

failed=0
wait "$ticker"
for i in "${!names[@]}"; do
  name=${names[$i]}
  w=$work/$name
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$w/log")
    echo "fuzz_$name: ${runs:-?} inputs, no fault"
  else
    failed=1
    echo "fuzz_$name: FAULT FOUND" >&2
    grep -v '^#' "$w/log" | tail -60 >&2
    mkdir -p "$dir/findings/$name"
    find "$w" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) \
      -exec cp {} "$dir/findings/$name/" \;
    echo "fuzz_$name: reproducers in $dir/findings/$name" >&2
  fi
  if [ "${LBX_FUZZ_MERGE:-0}" = 1 ]; then
    "$dir/fuzz/fuzz_$name" -merge=1 -max_len="$(maxlen "$name")" "$top/fuzz/corpus/$name" "$w/corpus" >/dev/null 2>&1 || true
  fi
done
exit "$failed"
