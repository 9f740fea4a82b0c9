#!/usr/bin/env bash
# Builds LABRIX and runs every test: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers.  Goes
# on past a failed test so that every part runs, and ends with one line
# that tells how the whole run went: how many tests passed, failed and were
# skipped (with why), and how many fuzzers ran clean.  Exit status 0 only
# when no test failed and no fuzzer found a fault.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
jobs=$(nproc)

total=0 passed=0 failed=() skipped=()

# Adds a build's ctest run to the figures: its summary line and the tests
# that did not run, with the reason each gave (a GoogleTest skip's message,
# or a script's "SKIP: ..." line) from ctest's log of the run.
count() {
  local kind=$1 out=$2 log=$3 line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -1)
  if [ -z "$line" ]; then
    failed+=("$kind: ctest gave no summary")
    return
  fi
  local n_failed n_total
  n_failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  n_total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  total=$((total + n_total))
  local name
  while read -r name; do
    [ -n "$name" ] && failed+=("$kind: $name")
  done < <(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$out")
  local n_skipped=0 reason
  while read -r name; do
    [ -n "$name" ] || continue
    n_skipped=$((n_skipped + 1))
    reason=$(awk -v t="$name" '
      /^[0-9]+\/[0-9]+ Test: / { if (on) exit; on = substr($0, index($0, "Test: ") + 6) == t; next }
      on && want { print; exit }
      on && /: Skipped$/ { want = 1; next }
      on && /^SKIP: / { sub(/^SKIP: /, ""); print; exit }' "$log")
    skipped+=("${reason:-no reason given}")
  done < <(sed -n '/^The following tests did not run:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped).*/\1/p' "$out")
  passed=$((passed + n_total - n_failed - n_skipped))
}

for kind in release asan; do
  dir="$top/build/$kind"
  case $kind in
    release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DLBX_SANITIZE=ON) ;;
  esac
  cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
  if ! cmake --build "$dir" -j "$jobs"; then
    echo "== the $kind build failed: no tests run"
    exit 1
  fi
  echo "== tests: $kind build"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 |
    tee "$dir/ctest-summary.txt" || true
  count "$kind" "$dir/ctest-summary.txt" "$dir/Testing/Temporary/LastTest.log"
done

echo "== fuzzers: every reader of outside input, all at once"
fuzzout=$top/build/fuzz-summary.txt
mkdir -p "$top/build"
fuzzok=0
"$top/scripts/fuzz.sh" 2>&1 | tee "$fuzzout" && fuzzok=1 || true
clean=$(grep -c '^fuzz_[a-z0-9]*: .* no fault$' "$fuzzout" || true)
faults=$(grep -o '^fuzz_[a-z0-9]*: FAULT FOUND' "$fuzzout" | sed 's/: FAULT FOUND//' | tr '\n' ' ' || true)

# The line that tells how it went.
line=""
if [ ${#failed[@]} -eq 0 ] && [ ${#skipped[@]} -eq 0 ]; then
  line="all $total tests passed"
else
  line="$passed of $total tests passed"
  if [ ${#skipped[@]} -gt 0 ]; then
    line="$line, ${#skipped[@]} skipped ($(printf '%s\n' "${skipped[@]}" | sort | uniq -c |
      sed -E 's/^ *([0-9]+) (.*)/\2: \1/' | paste -sd ';' - | sed 's/;/; /g'))"
  fi
  if [ ${#failed[@]} -gt 0 ]; then
    line="$line, ${#failed[@]} FAILED ($(printf '%s\n' "${failed[@]}" | paste -sd ';' - | sed 's/;/; /g'))"
  fi
fi
if [ -n "$faults" ]; then
  line="$line; the fuzzers FOUND FAULTS in ${faults% } ($clean clean)"
elif [ "$fuzzok" = 1 ]; then
  line="$line, $clean fuzzers clean"
else
  line="$line; the fuzzers did not run to the end"
fi
echo "== $line"
[ ${#failed[@]} -eq 0 ] && [ "$fuzzok" = 1 ]
