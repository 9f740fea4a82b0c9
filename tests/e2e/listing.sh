# The list of calls in the real binary at 80x25: L from the main menu,
# the rows under their bureau headings, a call found as it is typed, a
# label changed in the label window and one removed; a kill, the journal
# offered at the next start, and the save of what it brings back.
. "$(dirname "$0")/lib.sh" "$@"

start
to_menu
wait_for "List and change calls"
[ "$(screen | sed -n 16p)" = "                        List and change calls" ] || fail "the item is not at row 16"
[ "$(screen | sed -n 18p)" = "                        Quit LABRIX" ] || fail "Quit LABRIX is not at row 18"
enter_qsos dl1abc k1abc k2xyz ya1abc
keys l
wait_for "LIST OF CALLS"
wait_for "4 labels   2 bureaus   4 not saved"
row() { screen | sed -n "$1p" | sed 's/ *$//'; }
case "$(row 3)" in
  ?*"DL     Fed. Rep. of Germany                        1 label         1 QSO line") ;;
  *) fail "no Germany heading, highlighted, on row 3" ;;
esac
[ "$(row 4 | cut -c1-20)" = " DL1ABC       5  JAN" ] || fail "DL1ABC is not on row 4"
[ "$(row 8)" = " NO BUREAU!                                         1 label         1 QSO line" ] || fail "no NO BUREAU! heading on row 8"
wait_for "Find:"

# Typed to find: the highlight goes to K2XYZ's row (light grey behind it).
keys -l k2x
wait_for "Find: K2X"
poll 10 sh -c "tmux -L '$LBX_SERVER' -f /dev/null capture-pane -p -e -t lbx | sed -n 7p | grep -q '47m'" ||
  fail "K2XYZ's row is not highlighted"

# Changed: K2XYZ becomes G4ABC, and its bureau with it.
keys Enter
wait_for "CHANGE THE LABEL"
keys -l g4abc
for i in 1 2 3 4 5; do keys Enter; done
wait_for "Store this label? (Y/N)"
keys y
wait_for "England"
wait_gone "K2XYZ"
# Removed: K1ABC.
keys Right
keys Down
keys DC
wait_for "Remove the label of K1ABC? (Y/N) N"
keys y
wait_gone "K1ABC"
wait_for "3 labels   2 bureaus   6 not saved"
keys Escape
wait_for "LABRIX MAIN MENU"
wait_for "3 calls held, 6 not saved"

kill -s KILL "$(labrix_pid)"
wait_exit 15 >/dev/null

start
wait_for "Press any key to continue."
keys x
wait_for "Enter name of data file."
keys Enter
wait_for "Create it?"
keys y
wait_for "4 calls typed, 1 changed and 1 removed since the last save"
wait_for "Make these changes again? (Y/N)"
keys y
wait_for "LABRIX MAIN MENU"
wait_for "3 calls held, 6 not saved"

# F6 on the list: the packing list of the three calls (two bureaus, one
# call without), as a PDF and on the screen, then the list again.
keys l
wait_for "F6 packing"
keys F6
wait_for "Enter name of packing list PDF file (<ENTER> for PACKING.PDF)."
keys Enter
wait_for "Written to PACKING.PDF"
wait_for "Total, "
text=$(pdftotext -layout "$WORK/PACKING.PDF" - | tr -s ' ') || fail "pdftotext cannot read PACKING.PDF"
grep -q "^LABRIX PACKING LIST" <<<"$text" || fail "no packing list in PACKING.PDF: $text"
for want in "DL Fed. Rep. of Germany 1 1" "G England 1 1" "Total, 2 bureaus 2 2" "Cards without a bureau (NO BUREAU!) 1 1"; do
  grep -qxF "$want" <<<"$text" || fail "the packing list lacks \"$want\": $text"
done
keys Escape
wait_for "F6 packing"
keys Escape
wait_for "LABRIX MAIN MENU"
quit_save
[ "$(wc -c <"$WORK/QSL.DAT")" -eq $((3 * 173)) ] || fail "QSL.DAT does not hold the three records"
grep -qa G4ABC "$WORK/QSL.DAT" || fail "G4ABC is not in the data file"
grep -qa K1ABC "$WORK/QSL.DAT" && fail "K1ABC is still in the data file"
grep -qa K2XYZ "$WORK/QSL.DAT" && fail "K2XYZ is still in the data file"
echo "listing ok"
