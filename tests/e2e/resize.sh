# A terminal smaller than 80x25 shows one message with both sizes and keeps
# the screen, dropping keys, until it is large enough; a larger one shows
# the screen at its top left.  Made too small in the middle of a dialogue
# and large again, the dialogue comes back as it was, with the text typed
# so far, and goes on taking keys.
. "$(dirname "$0")/lib.sh" "$@"

start
wait_for "Press any key to continue."
resize 60 20
wait_for "Terminal size too small"
wait_for "Width = 60 Height = 20"
wait_for "LABRIX needs 80 x 25"
keys x  # unseen: dropped
resize 79 25
wait_for "Width = 79 Height = 25"
resize 100 30
wait_for "Press any key to continue."
[ "$(screen | sed -n 2p)" = "                         LABRIX  Version 2.00" ] || fail "the screen is not at the top left"
[ "$(screen | wc -l)" -ge 30 ] || fail "the window did not grow"
keys y
wait_gone "Press any key to continue."

# Screen row N as plain text (tmux drops trailing blanks).
row() { screen | sed -n "${1}p"; }

# Makes the window too small, types a key that must be dropped, and
# brings it back to 80x25; the screen must then be as it was.
shrink_and_back() {
  before=$(screen)
  resize "$1" "$2"
  wait_for "Terminal size too small"
  wait_for "Width = $1 Height = $2"
  keys z
  resize 80 25
  poll 10 as_before || fail "the screen did not come back as it was"
}
as_before() { [ "$(screen)" = "$before" ]; }

# The data file dialogue, a name half typed.
resize 80 25
wait_for "Enter name of data file."
keys -l mylog
wait_for "mylog"
shrink_and_back 60 20
[ "$(row 15 | cut -c18-22)" = mylog ] || fail "the typed name is gone from the dialogue"
keys -l 2; keys Enter
wait_for "Create it?"
keys y
wait_for "LABRIX MAIN MENU"

# The entry form, a call half typed.
keys e
wait_for "OK? (Y/N): Y"
keys -l k1a
wait_for "CALL: K1A"
shrink_and_back 79 24
keys -l bc; keys Enter
for f in 5 jan 24 1234 14 cw 599; do keys -l "$f"; keys Enter; done
wait_for "QSO 1: 5   JAN  24  1234   14    CW      599"
[ "$(row 5)" = "                    CALL: K1ABC" ] || fail "the call typed across the resize is not K1ABC"
for i in $(seq 16); do keys Enter; done
wait_gone "K1ABC"
keys Escape
wait_for "LABRIX MAIN MENU"
quit_save
[ "$(head -c 5 "$WORK/MYLOG2")" = K1ABC ] || fail "the call was not saved in MYLOG2"
echo "resize ok"
