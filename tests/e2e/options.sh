# "labrix --help" and "labrix --version" on the real binary without a
# terminal: the text on standard output, nothing on standard error, exit 0,
# the terminal never taken.  Any other argument still leads to a run.
set -u
LBX=$1
OUT=$(mktemp -d "${TMPDIR:-/tmp}/lbx-options.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the binary with stdin and stdout away from any terminal.
run() { "$LBX" "$@" </dev/null >"$OUT/out" 2>"$OUT/err"; echo $? >"$OUT/rc"; }

run --version
[ "$(cat "$OUT/rc")" = 0 ] || fail "--version exit status $(cat "$OUT/rc")"
[ "$(cat "$OUT/out")" = "LABRIX 2.00" ] || fail "--version printed: $(cat "$OUT/out")"
[ -s "$OUT/err" ] && fail "--version wrote to standard error: $(cat "$OUT/err")"

run -m --help -b --version
[ "$(cat "$OUT/rc")" = 0 ] || fail "--help exit status $(cat "$OUT/rc")"
head -1 "$OUT/out" | grep -qx 'Usage: labrix \[-m|-M\] \[-b|-B\]' || fail "--help printed no usage"
for word in LBXPATH LBXPRN_TIMEOUT LBXDRIVE_A BUREAU.LST QSL.DAT "man labrix"; do
  grep -q "$word" "$OUT/out" || fail "--help does not name $word"
done
[ -s "$OUT/err" ] && fail "--help wrote to standard error: $(cat "$OUT/err")"
awk 'length > 79 { exit 1 }' "$OUT/out" || fail "--help has a line wider than 79 columns"

# A full standard output is reported, not taken as success.
"$LBX" --help </dev/null >/dev/full 2>"$OUT/err" && fail "--help on a full disk exited 0"
grep -q "cannot write to standard output" "$OUT/err" || fail "no message for a full standard output"

# Other arguments are ignored: the program starts, and without a terminal
# says so.
run --helpx -h
[ "$(cat "$OUT/rc")" = 1 ] || fail "--helpx -h exit status $(cat "$OUT/rc")"
grep -q "must be a terminal" "$OUT/err" || fail "--helpx -h did not try to take the terminal"
echo "options ok"
