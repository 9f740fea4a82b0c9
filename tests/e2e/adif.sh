# An ADIF export imported into the real binary: the choice, the comment
# and the figures on the screen, the labels in the label file written
# after it, and a second import of the same file adding nothing.
. "$(dirname "$0")/lib.sh" "$@"

rec() { printf '<CALL:%d>%s <QSO_DATE:8>%s <TIME_ON:%d>%s <FREQ:%d>%s <MODE:%d>%s <RST_SENT:%d>%s %s<EOR>\r\n' \
  "${#1}" "$1" "$2" "${#3}" "$3" "${#4}" "$4" "${#5}" "$5" "${#6}" "$6" "$7"; }
{
  printf 'Exported by a logging program\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>SOMELOG\r\n<EOH>\r\n'
  rec DL2ABC 20240106 081500 7.074 FT8 -12 ""
  rec DL1ABC 20240105 1234 14.025 CW 599 ""
  rec DL1ABC 20240212 2130 21.285 SSB 59 "<QSL_VIA:6>DL9MGR "
  rec DL1ABC 20240104 0900 3.573 FT8 +05 "<APP_SOMELOG_ID:3>123 "
  printf '<CALL:6>DL3ABC <QSO_DATE:8>2024'
} >"$WORK/log.adi"

label() { printf 'Confirming QSO with:  %s\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\n' "$@"; }
{
  label DL1ABC " " "4  JAN 24 0900Z 3.5MHz 2xFT8 +05" "5  JAN 24 1234Z 14MHz  2xCW  599" "             TNX QSO"
  label DL1ABC " " "12 FEB 24 2130Z 21MHz  2xSSB 59" " " "           via DL9MGR"
  label DL2ABC " " "6  JAN 24 0815Z 7MHz   2xFT8 -12" " " "             TNX QSO"
} >"$WORK/want.lbl"

start
to_menu

# Imports log.adi with all QSOs and a comment; the figures stay shown.
import_adif() {
  keys i
  wait_for "IMPORT DATA MENU"
  keys a
  wait_for "Enter name of ADIF file (.adi)."
  keys -l log.adi; keys Enter
  wait_for "Which QSOs shall be imported? (A/Q):"
  keys a
  wait_for "Comment for the labels of this import:"
  keys -l "tnx qso"; keys Enter
  wait_for "ADIF IMPORT"
}

import_adif
screen | grep -qE 'QSOs read: +5$' || fail "the figures do not show 5 QSOs read"
screen | grep -qE 'Labels made: +3$' || fail "the figures do not show 3 labels made"
screen | grep -qE 'cut short by the end of the file: +1$' || fail "the cut record is not counted"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"

import_adif
screen | grep -qE 'Labels made: +0$' || fail "the second import made labels"
screen | grep -qE 'QSOs already on a label: +4$' || fail "the second import did not find the QSOs there"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"

write_labels out.lbl "$WORK/want.lbl"
quit_nosave
echo "adif ok"
