# An ADIF export imported into the real binary: the choice, the comment
# and the figures on the screen, the labels in the label file written
# after it, and a second import of the same file adding nothing.  A card
# via a manager goes under the manager's bureau (3B8CF via EA5XYZ under
# Spain, DL1ABC via DL9MGR among the Germans by DL9MGR), a card that goes
# direct only after "NO BUREAU!".
. "$(dirname "$0")/lib.sh" "$@"

rec() { printf '<CALL:%d>%s <QSO_DATE:8>%s <TIME_ON:%d>%s <FREQ:%d>%s <MODE:%d>%s <RST_SENT:%d>%s %s<EOR>\r\n' \
  "${#1}" "$1" "$2" "${#3}" "$3" "${#4}" "$4" "${#5}" "$5" "${#6}" "$6" "$7"; }
{
  printf 'Exported by a logging program\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>SOMELOG\r\n<EOH>\r\n'
  rec DL2ABC 20240106 081500 7.074 FT8 -12 ""
  rec DL1ABC 20240105 1234 14.025 CW 599 ""
  rec DL1ABC 20240212 2130 21.285 SSB 59 "<QSL_VIA:6>DL9MGR "
  rec DL1ABC 20240104 0900 3.573 FT8 +05 "<APP_SOMELOG_ID:3>123 "
  rec 3B8CF 20240107 1000 14.074 FT8 -08 "<QSL_VIA:12>via EA5XYZ. "
  rec YA1AB 20240108 1100 14.200 SSB 57 "<QSL_VIA:6>DIRECT "
  rec K1ABC 20240109 1200 7.030 CW 579 "<QSL_VIA:10>K1ABC K2XY "
  printf '<CALL:6>DL3ABC <QSO_DATE:8>2024'
} >"$WORK/log.adi"

label() { printf 'Confirming QSO with:  %s\r\n%s\r\n%s\r\n%s\r\n%s\r\n\r\n' "$@"; }
{
  label DL1ABC " " "4  JAN 24 0900Z 3.5MHz 2xFT8 +05" "5  JAN 24 1234Z 14MHz  2xCW  599" "             TNX QSO"
  label DL2ABC " " "6  JAN 24 0815Z 7MHz   2xFT8 -12" " " "             TNX QSO"
  label DL1ABC " " "12 FEB 24 2130Z 21MHz  2xSSB 59" " " "           via DL9MGR"
  label 3B8CF " " "7  JAN 24 1000Z 14MHz  2xFT8 -08" " " "           via EA5XYZ"
  label K1ABC " " "9  JAN 24 1200Z 7MHz   2xCW  579" " " "             TNX QSO"
  label "NO BUREAU!" "********************************" "No QSL bureaus exist or could be" \
    "found for the following QSOs:" "********************************"
  label YA1AB " " "8  JAN 24 1100Z 14MHz  2xSSB 57" " " "             direct"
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
screen | grep -qE 'QSOs read: +8$' || fail "the figures do not show 8 QSOs read"
screen | grep -qE 'Labels made: +6$' || fail "the figures do not show 6 labels made"
screen | grep -qE 'cut short by the end of the file: +1$' || fail "the cut record is not counted"
screen | grep -qE 'QSL via not understood: +1$' || fail "the QSL via of two calls is not counted"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"

import_adif
screen | grep -qE 'Labels made: +0$' || fail "the second import made labels"
screen | grep -qE 'QSOs already on a label: +7$' || fail "the second import did not find the QSOs there"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"

write_labels out.lbl "$WORK/want.lbl"
quit_nosave
echo "adif ok"
