# Keys of the real binary at 80x25 as the terminal sends them: Ctrl-J (LF)
# is a control key like the others and only beeps in the main menu, while
# Return is ENTER whether the terminal sends CR or, in newline mode, CR LF.
# The program's window is kept in the background so that tmux flags its
# bells.
. "$(dirname "$0")/lib.sh" "$@"

start
to_menu
tm new-window -d -t lbx:1 'exec sleep 600' \; select-window -t lbx:1

keys0() { tm send-keys -t lbx:0 "$@"; }
screen0() { tm capture-pane -p -t lbx:0; }
shows0() { screen0 | grep -qF -- "$1"; }
rang() { [ "$(tm display -p -t lbx:0 '#{window_bell_flag}')" = 1 ]; }
# Forgets the bells so far: a visit to the window clears its flag.
hush() { tm select-window -t lbx:0 \; select-window -t lbx:1; }

keys0 C-j
poll 10 rang || fail "Ctrl-J in the main menu did not beep"
shows0 "LABRIX MAIN MENU" || fail "Ctrl-J left the main menu"
shows0 "Print labels on printer" && fail "Ctrl-J opened an item"

# Return as CR LF on the second item: one ENTER, the LF gone with it.
hush
keys0 Down
sleep 0.2
keys0 -l $'\r\n'
poll 10 shows0 "Print labels on printer" || fail "CR LF did not open the highlighted item"
sleep 0.5
rang && fail "the LF behind the CR reached the print labels menu as a key"

keys0 R
poll 10 shows0 "LABRIX MAIN MENU" || fail "R did not go back to the main menu"
keys0 Q
[ "$(wait_exit)" = 0 ] || fail "Q did not end the program with status 0"
echo "keys ok"
