# The loop back to the logbook in the real binary: an ADIF export
# imported, its labels printed to a label file, the batch marked as sent
# on the list of calls (F5) and removed, then the same export imported
# again adding nothing and counting the QSOs already sent.
. "$(dirname "$0")/lib.sh" "$@"

rec() { printf '<CALL:%d>%s <QSO_DATE:8>%s <TIME_ON:4>%s <FREQ:%d>%s <MODE:%d>%s <RST_SENT:3>599 <QSL_SENT:1>R <EOR>\r\n' \
  "${#1}" "$1" "$2" "$3" "${#4}" "$4" "${#5}" "$5"; }
{
  printf 'Exported by a logging program\r\n<ADIF_VER:5>3.1.4\r\n<EOH>\r\n'
  rec DL1ABC 20240105 1234 14.025 CW
  rec DL1ABC 20240212 2130 21.285 SSB
  rec K1ABC 20240301 0815 7.074 FT8
} >"$WORK/log.adi"

start
to_menu

# Imports log.adi, all QSOs, no comment; waits for its figures.
import_log() {
  keys i
  wait_for "IMPORT DATA MENU"
  keys a
  wait_for "Enter name of ADIF file (.adi)."
  keys -l log.adi; keys Enter
  wait_for "Which QSOs shall be imported? (A/Q):"
  keys Enter
  wait_for "Comment for the labels of this import:"
  keys Enter
  wait_for "ADIF IMPORT"
}

import_log
screen | grep -qE 'Labels made: +2$' || fail "the import did not make 2 labels"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"
write_labels out.lbl

keys l
wait_for "LIST OF CALLS"
wait_for "F5 sent"
keys F5
wait_for "Which labels shall be marked as sent? (B/A):"
keys Enter
wait_for "ADIF file for the logging program (added to):"
wait_for "QSLSENT.ADI"
keys Enter
wait_for "MARKED AS SENT"
screen | grep -qE 'Labels marked: +2$' || fail "the figures do not show 2 labels marked"
screen | grep -qE 'QSOs written: +3$' || fail "the figures do not show 3 QSOs written"
keys x
wait_for "Remove the marked labels from the data file? (Y/N) N"
keys y
wait_gone "DL1ABC"
keys Escape
wait_for "LABRIX MAIN MENU"

[ "$(grep -c '<QSL_SENT:1>Y <QSLSDATE:8>[0-9]\{8\} <QSL_SENT_VIA:1>B <EOR>' "$WORK/QSLSENT.ADI")" = 3 ] ||
  fail "QSLSENT.ADI does not hold the 3 QSOs marked"
grep -q '^<CALL:5>K1ABC <QSO_DATE:8>20240301 <TIME_ON:4>0815 <BAND:3>40M <MODE:3>FT8 <RST_SENT:3>599 ' "$WORK/QSLSENT.ADI" ||
  fail "K1ABC's record is not as marked"
[ "$(wc -l <"$WORK/QSL.DAT.SNT")" = 4 ] || fail "the history does not hold its header and 3 QSOs"

import_log
screen | grep -qE 'Labels made: +0$' || fail "the second import made labels"
screen | grep -qE 'QSOs already marked as sent: +3$' || fail "the second import did not count the QSOs sent"
keys x
wait_for "IMPORT DATA MENU"
keys r
wait_for "LABRIX MAIN MENU"
quit_save
[ -f "$WORK/QSL.DAT" ] && [ ! -s "$WORK/QSL.DAT" ] || fail "the data file saved is not empty"
echo "sentloop ok"
