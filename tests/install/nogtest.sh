#!/usr/bin/env bash
# Configuring where GoogleTest cannot be found turns the tests off with a
# message; the program is still built, without any test program.
# $1 the binary, $2 the source tree, $3 the build directory.
set -u
src=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/lbx-nogtest.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CMAKE" -S "$src" -B "$dir" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" -DCMAKE_C_COMPILER="$C_COMPILER" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$dir/out.log" 2>&1 ||
  fail "configuring without GoogleTest failed: $(cat "$dir/out.log")"
grep -q "GoogleTest was not found, so the tests are not built" "$dir/out.log" ||
  fail "no message about the tests: $(cat "$dir/out.log")"
targets=$("$CMAKE" --build "$dir" --target help)
grep -qx '\.\.\. labrix' <<<"$targets" || fail "no labrix target: $targets"
if grep -E '^\.\.\. (test_|screens$|lbxtestsupport)' <<<"$targets"; then
  fail "test programs are still built"
fi
[ ! -e "$dir/CTestTestfile.cmake" ] || fail "tests are still registered"
