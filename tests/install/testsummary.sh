#!/usr/bin/env bash
# The last line of scripts/test.sh, made from what ctest and the fuzzers
# print: every test counted, the skipped ones with why (a full-disk test
# that could not mount its tmpfs must not pass for one that ran), the
# failed ones named, the fuzzers' result.
# $1 the binary, $2 the source tree, $3 the build directory.
set -u
src=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/lbx-summary.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A build's run as ctest prints it, and its log.
cat >"$work/out" <<'OUT'
10/10 Test #10: e2e_pdf ..........   Passed    1.00 sec

70% tests passed, 1 tests failed out of 10

The following tests did not run:
	  4 - datafile_test.a_full_disk_keeps_the_data_file (Skipped)
	  9 - install_lintian (Skipped)

The following tests FAILED:
	  7 - adif.lines_are_never_wider_than_the_label (Failed)
Errors while running CTest
OUT
cat >"$work/log" <<'LOG'
4/10 Testing: datafile_test.a_full_disk_keeps_the_data_file
4/10 Test: datafile_test.a_full_disk_keeps_the_data_file
Output:
----------------------------------------------------------
[ RUN      ] datafile_test.a_full_disk_keeps_the_data_file
/src/tests/datafile/save_test.cpp:198: Skipped
cannot mount a tmpfs
[  SKIPPED ] datafile_test.a_full_disk_keeps_the_data_file (1 ms)
<end of output>
9/10 Testing: install_lintian
9/10 Test: install_lintian
Output:
----------------------------------------------------------
SKIP: lintian is not installed
<end of output>
LOG
printf 'fuzz_adif: 100 inputs, no fault\nfuzz_sheets: 200 inputs, no fault\n' >"$work/fuzz"

line=$(bash -c '. "$1"; count release "$2/out" "$2/log"; count asan "$2/out" "$2/log"; summary "$2/fuzz" 1' \
  _ "$src/scripts/summary.sh" "$work")
want="== 14 of 20 tests passed, 4 skipped (cannot mount a tmpfs: 2; lintian is not installed: 2), 2 FAILED\
 (release: adif.lines_are_never_wider_than_the_label; asan: adif.lines_are_never_wider_than_the_label), 2 fuzzers clean"
[ "$line" = "$want" ] || fail "the line is: $line"

# A clean run says so in a few words; a fuzzer's fault is named.
printf '100%% tests passed, 0 tests failed out of 5\n' >"$work/clean"
line=$(bash -c '. "$1"; count release "$2/clean" /dev/null; summary "$2/fuzz" 1' _ "$src/scripts/summary.sh" "$work")
[ "$line" = "== all 5 tests passed, 2 fuzzers clean" ] || fail "the clean line is: $line"
printf 'fuzz_adif: FAULT FOUND\nfuzz_sheets: 200 inputs, no fault\n' >"$work/fault"
line=$(bash -c '. "$1"; count release "$2/clean" /dev/null; summary "$2/fault" 0' _ "$src/scripts/summary.sh" "$work")
[ "$line" = "== all 5 tests passed; the fuzzers FOUND FAULTS in fuzz_adif (1 clean)" ] || fail "the fault line is: $line"
# No summary from ctest at all (it crashed, say) is a failure, not a pass.
: >"$work/none"
line=$(bash -c '. "$1"; count asan "$2/none" /dev/null; summary "$2/fuzz" 1' _ "$src/scripts/summary.sh" "$work")
[ "$line" = "== 0 of 0 tests passed, 1 FAILED (asan: ctest gave no summary), 2 fuzzers clean" ] ||
  fail "the line without a summary is: $line"
echo "summary ok"
