# A label file imported into the real binary and written out again comes
# back byte for byte, full-width QSO lines and leading blanks included.
. "$(dirname "$0")/lib.sh" "$@"

label() { printf 'Confirming QSO with:  %s\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\n' "$@"; }
q35="14-MAR-24  0815  20M  CW   599 TNX!"
{
  label DL1ABC "$q35" "  15-MAR-24  0900  40M  SSB  59" "" "     Tnx fer QSO"
  label DL2XYZ " " "$q35" "$q35" "$q35"
} >"$WORK/in.lbl"

start
to_menu

keys i
wait_for "IMPORT DATA MENU"
keys p
wait_for "Enter name of LABRIX-type QSL label file."
keys -l nothere.lbl; keys Enter
wait_for "File does not exist!"
keys x
wait_gone "File does not exist!"
keys p
wait_for "Enter name of LABRIX-type QSL label file."
keys -l in.lbl; keys Enter
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"

write_labels out.lbl "$WORK/in.lbl"
quit_nosave
echo "import ok"
