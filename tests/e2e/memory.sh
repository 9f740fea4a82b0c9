# Memory run out in the real binary, as `ulimit -v 120000` makes it: a CT
# import fills memory and stops with its message, and Quit with saving
# then writes every call held and ends normally (it used to abort with
# status 134, every call lost).  A sanitized binary cannot run under an
# address-space limit at all, so it is not tried.
. "$(dirname "$0")/lib.sh" "$@"

if ldd "$LBX_BINARY" 2>/dev/null | grep -q 'libasan\|libubsan'; then
  echo "memory skipped: the sanitizers' shadow memory needs more than any such limit"
  exit 0
fi

awk 'BEGIN { for (i = 0; i < 600000; i++)
  printf "Confirming QSO with:  DL%dX\r\n14-MAR-24  0815  20M  CW   599\r\n\r\n\r\n\r\n\r\n", i }' >"$WORK/MANY.LBL"

start_shell 'ulimit -v 120000; exec "$LABRIX"'
poll 10 shows "Press any key to continue." || {
  exited && { echo "memory skipped: the binary cannot start under ulimit -v 120000 here"; exit 0; }
  fail "no banner"
}
to_menu
keys i
wait_for "IMPORT DATA MENU"
keys c
wait_for "Enter name of CT type QSL label file."
keys -l MANY.LBL; keys Enter
wait_for "Insufficient memory for this many calls!" 60
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "calls held"
held=$(screen | sed -n 's/^ *\([0-9][0-9]*\) calls held.*/\1/p')
[ -n "$held" ] && [ "$held" -gt 1000 ] || fail "no count of the calls held"
quit_save 60
size=$(wc -c <"$WORK/QSL.DAT")
[ "$size" -eq $((held * 173)) ] || fail "QSL.DAT holds $size bytes, not the $held calls held"
echo "memory ok ($held calls saved)"
