#!/usr/bin/env bash
# An install into a scratch prefix, moved elsewhere afterwards, still finds
# its bureau list and sheet table beside itself; its man page names its
# manual.
# $1 the binary, $2 the source tree, $3 the build directory.
. "$2/tests/e2e/lib.sh" "$1" "$2"
build=$3

"$CMAKE" --install "$build" --prefix "$WORK/first" >"$WORK/install.log" 2>&1 ||
  fail "the install failed: $(cat "$WORK/install.log")"
zgrep -qF "$WORK/first/share/doc/labrix/MANUAL.md" "$WORK/first/share/man/man1/labrix.1.gz" ||
  fail "the installed man page does not name the installed manual"
[ -f "$WORK/first/share/doc/labrix/MANUAL.md" ] || fail "no manual installed"
mv "$WORK/first" "$WORK/moved"
mkdir "$WORK/qsl"
list=$WORK/moved/share/labrix/BUREAU.LST
cmp -s "$list" "$SOURCE_DIR/data/BUREAU.LST" || fail "the installed bureau list is not the shipped one"
cmp -s "$WORK/moved/share/labrix/SHEETS.LST" "$SOURCE_DIR/data/SHEETS.LST" ||
  fail "the installed sheet table is not the shipped one"

# The moved list is the one read: a line of it without a colon shows.
cp "$list" "$WORK/shipped.lst"
echo "MOVED LIST WITHOUT COLON" >"$list"
start_shell 'unset LBXPATH; cd qsl && exec "$WORK/moved/bin/labrix"'
wait_for "Press any key to continue."
keys x
wait_for '"MOVED LIST WITHOUT COLON"'
[ "$(wait_exit)" = 255 ] || fail "the bureau list error did not end with 255"

cp "$WORK/shipped.lst" "$list"
# The PDF label sheets offer the moved install's sheet table: a sheet
# added to it stands after the built-in ones.
echo "Moved install sheet: mm 210 297 3 7 63.5 38.1 7.25 15.15 66.0 38.1" >>"$WORK/moved/share/labrix/SHEETS.LST"
start_shell 'unset LBXPATH; cd qsl && exec "$WORK/moved/bin/labrix"'
to_menu
enter_qsos DL1ABC
keys p; wait_for "Create PDF label sheets"
keys s; wait_for "Enter name of output PDF file"
keys Enter; wait_for "LABEL SHEET MENU"
shows "Avery Zweckform 3475" || fail "the sheet menu lacks the built-in sheets"
shows "H  Moved install sheet" || fail "the sheet menu lacks the installed table's sheet"
keys Escape; wait_for "PRINT LABELS MENU"
keys r; wait_for "LABRIX MAIN MENU"
quit_nosave
