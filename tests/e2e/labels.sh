# Two QSOs typed into the real binary, written to a label file: the labels
# come sorted by bureau country and call, every line ended CR LF.
. "$(dirname "$0")/lib.sh" "$@"

start
to_menu

enter_qsos g4xyz dl1abc

# QSO 1 is the label's second line, between two lines of one blank; the
# empty comment is 16 blanks.
qline="5  JAN 24 1234Z 14MHz  2xCW  599"
blank16="                "
label() { printf 'Confirming QSO with:  %s\r\n \r\n%s\r\n \r\n%s\r\n\r\n' "$1" "$qline" "$blank16"; }
want=$(mktemp "$WORK/want.XXXXXX")
{ label DL1ABC; label G4XYZ; } >"$want"
write_labels out.lbl "$want"
quit_nosave
echo "labels ok"
