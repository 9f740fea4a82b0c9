# One QSO typed into the entry form of the real binary: the form shows its
# prompts and fields, the confirmed QSO clears it, ESC goes back to the
# main menu, and saving writes the one record.
. "$(dirname "$0")/lib.sh" "$@"

# Screen row N as plain text (tmux drops trailing blanks).
row() { screen | sed -n "${1}p"; }

start
to_menu

keys e
wait_for "OK? (Y/N): Y"
wait_for "Press <ESC> to exit."
[ "$(row 5)" = "                    CALL:" ] || fail "CALL prompt not at column 21 of row 5"
[ "$(row 8)" = "                  DAY MTH  YR  UTC    MHz   MODE    RST" ] || fail "column heads not on row 8"
# Fields on light grey, prompts on blue.
row5=$(screen -e | sed -n 5p)
printf '%s' "$row5" | grep -qE $'\e\\[([0-9]+;)*47(;[0-9]+)*m' || fail "the CALL field is not on light grey"
printf '%s' "$row5" | grep -qE $'\e\\[([0-9]+;)*44(;[0-9]+)*m' || fail "the CALL prompt is not on blue"

keys -l k1abc; keys Enter
for f in 5 jan 92 1234 14 cw 599; do keys -l "$f"; keys Enter; done
wait_for "QSO 1: 5   JAN  92  1234   14    CW      599"
[ "$(row 5)" = "                    CALL: K1ABC" ] || fail "the call is not shown in upper case"
# QSO 2 and QSO 3 rows, then the comment, to OK.
for i in $(seq 15); do keys Enter; done
keys Enter
wait_gone "K1ABC"
wait_gone "1234"
[ "$(row 20)" = "                       OK? (Y/N): Y" ] || fail "OK does not show Y again"

keys Escape
wait_for "LABRIX MAIN MENU"
quit_save
[ "$(wc -c <"$WORK/QSL.DAT")" -eq 173 ] || fail "QSL.DAT does not hold exactly one record"
[ "$(head -c 5 "$WORK/QSL.DAT")" = "K1ABC" ] || fail "the stored record is not K1ABC"
echo "entry ok"
