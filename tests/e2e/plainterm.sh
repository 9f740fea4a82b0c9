# On terminals without an alternate screen (vt100, linux) the real binary
# gives the terminal back clean: its last screen cleared and the cursor
# home, not the main menu left standing with the shell below it.
LBX_TERM=vt100
. "$(dirname "$0")/lib.sh" "$@"

start
to_menu
keys Q  # no calls: Quit ends at once
[ "$(wait_exit)" = 0 ] || fail "Quit did not end the program with status 0"
[ -z "$(screen | tr -d ' \n')" ] || fail "the last screen stayed on the terminal"
[ "$(tm display -p -t lbx '#{cursor_x},#{cursor_y}')" = "0,0" ] || fail "the cursor is not home"
echo "plainterm ok"
