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

. "$top/scripts/summary.sh"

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
summary "$fuzzout" "$fuzzok"
[ ${#failed[@]} -eq 0 ] && [ "$fuzzok" = 1 ]
