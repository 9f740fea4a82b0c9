# Calls typed since the last save survive the end of the program by a
# signal: two QSOs typed, SIGTERM, and the next start offers them back
# from the journal; taken back and saved, they are in the data file, and
# the journal is gone.  The lock file the killed run left does not stop
# the next start; Quit removes it.
. "$(dirname "$0")/lib.sh" "$@"

# True once the data file dialogue has moved on.
past_name() { shows "Create it?" || shows "journal" || shows "MAIN MENU"; }

# Starts the binary and takes the default data file name, agreeing to
# create it when it does not exist yet.
start_labrix() {
  start
  wait_for "Press any key to continue."
  keys x
  wait_for "Enter name of data file."
  keys Enter
  poll 10 past_name || fail "the data file dialogue did not move on"
  if shows "Create it?"; then keys y; fi
}

# Types one QSO into the entry form and confirms it.
type_qso() {
  keys -l "$1"; keys Enter
  for f in 5 jan 24 1234 14 cw 599; do keys -l "$f"; keys Enter; done
  wait_for "QSO 1: 5   JAN  24  1234   14    CW      599"
  for i in $(seq 16); do keys Enter; done
  wait_gone "$(printf '%s' "$1" | tr a-z A-Z)"
}

start_labrix
wait_for "LABRIX MAIN MENU"
keys e
wait_for "OK? (Y/N): Y"
type_qso k1abc
type_qso dl1xyz
[ -s "$WORK/QSL.DAT.JNL" ] || fail "no journal beside the data file"
kill -s TERM "$(labrix_pid)"
status=$(wait_exit 15)
[ "$status" = 143 ] || fail "exit status $status after SIGTERM, not 143"
[ -e "$WORK/QSL.DAT" ] && fail "a data file was written without saving"
[ "$(wc -c <"$WORK/QSL.DAT.JNL")" -eq 363 ] || fail "the journal does not hold its header and the two calls"
[ -e "$WORK/QSL.DAT.LCK" ] || fail "no lock file left by the killed run"

start_labrix
wait_for "2 calls typed since the last save were found in the journal."
wait_for "Add them back? (Y/N)"
keys y
wait_for "LABRIX MAIN MENU"
quit_save
[ "$(wc -c <"$WORK/QSL.DAT")" -eq 346 ] || fail "QSL.DAT does not hold the two records"
grep -qa K1ABC "$WORK/QSL.DAT" || fail "K1ABC is not in the data file"
grep -qa DL1XYZ "$WORK/QSL.DAT" || fail "DL1XYZ is not in the data file"
[ -e "$WORK/QSL.DAT.JNL" ] && fail "the journal is still there after the save"
[ -e "$WORK/QSL.DAT.LCK" ] && fail "the lock file is still there after Quit"
echo "journal ok"
