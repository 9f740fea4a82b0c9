# Two copies of the real binary on one data file: while the first works on
# QSL.DAT (a call typed, so its journal is live), a second one is refused
# the file at the data file dialogue, told the first one's process, and
# leaves the first one's journal as it was; it quits with QUIT.  The first
# then quits without saving, which removes its journal and its lock file.
. "$(dirname "$0")/lib.sh" "$@"

# The second copy, in a session of its own on this test's server.
second() {
  local cmd=$1
  shift
  tm "$cmd" -t second "$@"
}
second_shows() { tm capture-pane -p -t second | grep -qF -- "$1"; }
second_wait() { poll 10 second_shows "$1" || { tm capture-pane -p -t second >&2; fail "the second copy never showed: $1"; }; }

start
to_menu
enter_qsos k1abc
[ -s "$WORK/QSL.DAT.JNL" ] || fail "no journal for the typed call"
cp "$WORK/QSL.DAT.JNL" "$WORK/journal.before"
first=$(labrix_pid)

tm new-session -d -x 80 -y 25 -s second \
  "cd $(shquote "$WORK") && LBXPATH=$(shquote "$SOURCE_DIR/data") $(shquote "$LBX_BINARY"); echo EXIT=\$?; exec sleep 86400"
second_wait "Press any key to continue."
second send-keys x
second_wait "Enter name of data file."
second send-keys Enter
second_wait "This data file is in use by another copy of LABRIX."
second_wait "(process $first)"
cmp -s "$WORK/QSL.DAT.JNL" "$WORK/journal.before" || fail "the second copy changed the first one's journal"
second send-keys -l QUIT
second send-keys Enter
second_wait "EXIT=255"
cmp -s "$WORK/QSL.DAT.JNL" "$WORK/journal.before" || fail "the journal changed when the second copy ended"
[ -e "$WORK/QSL.DAT.LCK" ] || fail "the second copy removed the first one's lock file"

quit_nosave
[ -e "$WORK/QSL.DAT.JNL" ] && fail "the journal is still there after Quit without saving"
[ -e "$WORK/QSL.DAT.LCK" ] && fail "the lock file is still there after Quit"
[ -e "$WORK/QSL.DAT" ] && fail "a data file was written without saving"
echo "two copies ok"
