# A stop signal that arrives while the program reads a file, waiting for
# no key, ends it there as at the key wait: exit 128 + the signal, the
# terminal as it was, the journal of typed calls whole.  The file is a
# data file of one record and then 60 GB of holes (refused records of
# zeros), which would take many minutes to read.
. "$(dirname "$0")/lib.sh" "$@"

script='stty -g > tty.before
"$LABRIX"
echo "EXIT=$?"
if stty -g | cmp -s - tty.before; then echo TTY=same; else echo TTY=changed; fi'

# One record image: the call, zeros, the marker 1234 at offset 163.
{
  printf 'W1AW'
  head -c 159 /dev/zero
  printf '\322\004'
  head -c 8 /dev/zero
} >"$WORK/BIG.DAT"
truncate -s 60G "$WORK/BIG.DAT" || fail "cannot make the sparse file"

start_shell "$script"
to_menu
keys e
wait_for "OK? (Y/N): Y"
keys -l k1abc; keys Enter
for f in 5 jan 24 1234 14 cw 599; do keys -l "$f"; keys Enter; done
wait_for "QSO 1: 5   JAN  24  1234   14    CW      599"
for i in $(seq 16); do keys Enter; done
wait_gone "K1ABC"
keys Escape
wait_for "LABRIX MAIN MENU"
grep -qa K1ABC "$WORK/QSL.DAT.JNL" || fail "the journal does not hold the typed call"
cp "$WORK/QSL.DAT.JNL" "$WORK/journal.before"

keys i
wait_for "IMPORT DATA MENU"
keys d
wait_for "Enter name of LABRIX-type data file."
keys -l BIG.DAT; keys Enter
wait_for "** Reading Data File **"
sleep 0.3
shows "Reading Data File" || fail "the load ended before the signal"
kill -s TERM "$(labrix_pid)"
wait_for "EXIT=" 10
wait_for "TTY=" 5
shows "EXIT=143" || fail "not ended with status 143 by SIGTERM during the load"
shows "TTY=same" || fail "the terminal was left changed"
shows "labrix: ended by signal 15" || fail "no word of the signal"
cmp -s "$WORK/QSL.DAT.JNL" "$WORK/journal.before" || fail "the journal was changed"
echo "stoploop ok"
