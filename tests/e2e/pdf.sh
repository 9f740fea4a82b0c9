# Two QSOs typed into the real binary, written as PDF label sheets on
# Avery L7163 (2 x 7 on A4) from the fourth label: one A4 page, the labels
# in the chain's order, the first in the second row's right label; then
# once more with cover labels.
. "$(dirname "$0")/lib.sh" "$@"

command -v pdftotext >/dev/null || { echo "poppler-utils is needed for this test" >&2; exit 1; }

start
to_menu

enter_qsos g4xyz dl1abc

keys p
wait_for "Create PDF label sheets"
keys s
wait_for "Enter name of output PDF file (<ENTER> for LABELS.PDF)."
keys Enter
wait_for "LABEL SHEET MENU"
shows "Avery L7163" || fail "the sheet menu lacks Avery L7163"
keys b
wait_for "Enter number of the first free label on the first sheet (1 to 14)."
keys -l 4; keys Enter
wait_for "Cover label before each bureau? (Y/N) N"
keys Enter
wait_for "labels written to LABELS.PDF"
keys Enter
wait_for "PRINT LABELS MENU"
pdf=$WORK/LABELS.PDF
[ -f "$pdf" ] || fail "no LABELS.PDF was written"
ls "$WORK" | grep -q 'LABELS.PDF.' && fail "a temporary file was left: $(ls "$WORK")"

info=$(pdfinfo "$pdf") || fail "pdfinfo cannot read the PDF"
grep -q '^Pages: *1$' <<<"$info" || fail "not one page: $info"
grep -q '^Page size: *595.2[0-9]* x 841.8[0-9]* pts' <<<"$info" || fail "not A4: $info"

# Where a word is: the box pdftotext gives it, inside x0..x1, y0..y1 (pt).
within() {
  local box
  box=$(pdftotext -bbox "$pdf" - | grep ">$1<") || fail "$1 is not in the PDF"
  awk -v b="$box" -v x0="$2" -v x1="$3" -v y0="$4" -v y1="$5" 'BEGIN {
    n = split(b, f, "\"")
    exit !(f[2] >= x0 && f[6] <= x1 && f[4] >= y0 && f[8] <= y1)
  }' || fail "$1 is not where it belongs: $box"
}
# L7163: columns from 4.65 and 104.25 mm (13.2 and 295.5 pt), 99.1 mm
# (280.9 pt) wide; rows from 15.15 mm (42.9 pt) every 38.1 mm (108 pt).
# Label 4 is the second row's right label, label 5 the third row's left.
within DL1ABC 295.5 576.4 150.9 258.9
within G4XYZ 13.2 294.1 258.9 366.9

# The same with cover labels: one before each bureau, named from the
# bureau list and counted.
keys s
wait_for "Enter name of output PDF file (<ENTER> for LABELS.PDF)."
keys -l COVERS.PDF; keys Enter
wait_for "LABEL SHEET MENU"
keys b
wait_for "Enter number of the first free label on the first sheet (1 to 14)."
keys Enter
wait_for "Cover label before each bureau? (Y/N) N"
keys y
wait_for "4 labels written to COVERS.PDF"
keys Enter
wait_for "PRINT LABELS MENU"
text=$(pdftotext "$WORK/COVERS.PDF" - | tr -s ' \n' ' ') || fail "pdftotext cannot read COVERS.PDF"
for want in "Fed. Rep. of Germany 1 card, 1 QSO" "England 1 card, 1 QSO"; do
  grep -qF "$want" <<<"$text" || fail "no cover label \"$want\": $text"
done

keys r
wait_for "LABRIX MAIN MENU"
quit_nosave
echo "pdf ok"
