#!/usr/bin/env bash
# Builds LABRIX and runs every test: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of the
# threaded paths under ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
jobs=$(nproc)
for kind in release asan tsan; do
  dir="$top/build/$kind"
  targets=()
  case $kind in
    release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DLBX_SANITIZE=ON) ;;
    # Only the test programs of the folders whose paths run threads.
    tsan)
      flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLBX_TSAN=ON)
      targets=(--target test_platform test_chain test_datafile test_import test_labels)
      ;;
  esac
  cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
  echo "== tests: $kind build"
  ASAN_OPTIONS=detect_leaks=1 TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done

echo "== fuzzers: every reader of outside input for a minute"
"$top/scripts/fuzz.sh"
