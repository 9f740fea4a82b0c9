# Runs the real LABRIX binary in a private tmux server, in a window of
# 80x25, for the end-to-end tests.  A test script starts with
#
#   . "$(dirname "$0")/lib.sh" "$@"     # $1 the binary, $2 the source tree
#
# and then uses:
#
#   start [ARGS...]       the binary in a fresh scratch directory ($WORK),
#                         with LBXPATH set to the shipped bureau list
#   start_shell 'SCRIPT'  an sh script in $WORK instead; in it $LABRIX runs
#                         the binary (with the same LBXPATH)
#   keys KEY...           tmux send-keys: Enter, Escape, Up, BTab, DC, F1,
#                         C-b, BSpace, or -l TEXT for literal text
#   wait_for TEXT [SECS]  waits until the screen shows TEXT (default 10 s)
#   wait_gone TEXT [SECS] waits until it no longer does
#   wait_exit [SECS]      waits until the binary (start) or the script
#                         (start_shell) has ended and prints its exit status
#   exited                true once it has
#   labrix_pid            the pid of the binary last started
#   screen                the screen as plain text; screen -e with colours
#   resize COLS ROWS      changes the window's size
#   poll SECS CMD...      runs CMD every 50 ms until it succeeds
#   fail MESSAGE          ends the test as failed, showing the screen
#   to_menu               past the banner and the data file dialogue (a new
#                         QSL.DAT) to the main menu
#   quit_nosave           from the main menu: Quit, no save, sure; fails
#                         unless the program then ends with status 0
#   quit_save [SECS]      from the main menu: Quit and save; fails unless
#                         the program then ends with status 0
#   enter_qsos CALL...    from the main menu: one QSO for each call (5 JAN
#                         24 1234Z, 14 MHz, CW, 599), back to the menu
#
# The pane's shell stays after the binary or script has ended, so the
# screen stays as it was left (tmux would scroll it up a row to say that a
# pane is dead) and the exit status is known for certain.  The server and
# the scratch directories go at the end (finish, run on exit).  Nothing is
# ever stopped by name: only this test's own server is killed.

set -u

LBX_BINARY=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SOURCE_DIR=$(cd "$2" && pwd)
LBX_TERM=${LBX_TERM:-screen}
LBX_SERVER="lbx-e2e-$$-${RANDOM}${RANDOM}"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lbx-e2e.XXXXXX")
LBX_TMP=$(mktemp -d "${TMPDIR:-/tmp}/lbx-e2e-harness.XXXXXX")
LABRIX=$LBX_TMP/labrix
export SOURCE_DIR WORK LABRIX

command -v tmux >/dev/null || { echo "tmux is needed for the end-to-end tests" >&2; exit 1; }
[ -x "$LBX_BINARY" ] || { echo "no binary at $LBX_BINARY" >&2; exit 1; }

# $LABRIX: notes its pid, then becomes the binary.
cat >"$LABRIX" <<WRAP
#!/bin/sh
echo \$\$ >'$LBX_TMP/pid'
exec '$LBX_BINARY' "\$@"
WRAP
chmod +x "$LABRIX"

# tmux on this test's private server only.
tm() { tmux -L "$LBX_SERVER" -f /dev/null "$@"; }

finish() {
  local sock
  sock=$(tm display-message -p '#{socket_path}' 2>/dev/null)
  tm kill-server >/dev/null 2>&1
  # The server's own socket, which tmux leaves behind.
  case $sock in */"$LBX_SERVER") rm -f "$sock" ;; esac
  rm -rf "$WORK" "$LBX_TMP"
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  screen >&2 2>/dev/null
  echo "----------------" >&2
  exit 1
}

# Quotes each argument for sh, joined by blanks.
shquote() {
  local a sep=""
  for a in "$@"; do
    printf "%s'%s'" "$sep" "$(printf '%s' "$a" | sed "s/'/'\\\\''/g")"
    sep=" "
  done
}

# Opens the window (replacing the last) on the shell command given; when
# it ends, its status goes to a file and the shell stays.
open_window() {
  tm kill-session -t lbx >/dev/null 2>&1
  rm -f "$LBX_TMP/pid" "$LBX_TMP/status"
  local cmd
  cmd="cd $(shquote "$WORK") && export LBXPATH=$(shquote "$SOURCE_DIR/data") LABRIX=$(shquote "$LABRIX");"
  cmd="$cmd $1; echo \$? >$(shquote "$LBX_TMP/status.new"); mv $(shquote "$LBX_TMP/status.new" "$LBX_TMP/status");"
  cmd="$cmd exec sleep 86400"
  tm start-server \; set-option -g exit-empty off \; set-option -g remain-on-exit on \; \
    set-option -g default-terminal "$LBX_TERM" \; \
    new-session -d -x 80 -y 25 -s lbx "sh -c $(shquote "$cmd")" || fail "tmux could not start"
}

start() { open_window "\"\$LABRIX\"${*:+ $(shquote "$@")}"; }

start_shell() { open_window "sh -c $(shquote "$1")"; }

keys() { tm send-keys -t lbx "$@"; }

screen() { tm capture-pane -p "$@" -t lbx; }

labrix_pid() { cat "$LBX_TMP/pid" 2>/dev/null; }

resize() { tm resize-window -t lbx -x "$1" -y "$2"; }

poll() {
  local secs=$1 tries
  shift
  tries=$((secs * 20))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

shows() { screen | grep -qF -- "$1"; }
gone() { ! shows "$1"; }
exited() { [ -f "$LBX_TMP/status" ]; }

wait_for() { poll "${2:-10}" shows "$1" || fail "the screen never showed: $1"; }
wait_gone() { poll "${2:-10}" gone "$1" || fail "the screen still shows: $1"; }

wait_exit() {
  poll "${1:-10}" exited || fail "the program did not end"
  cat "$LBX_TMP/status"
}

# From the banner to the main menu, creating a new QSL.DAT.
to_menu() {
  wait_for "Press any key to continue."
  keys x
  wait_for "Enter name of data file."
  keys Enter
  wait_for "Create it?"
  keys y
  wait_for "LABRIX MAIN MENU"
}

# Quits from the main menu without saving; the program must end with 0.
quit_nosave() {
  local status
  keys q
  wait_for "Save changes? (Y/N)"
  keys n
  wait_for "Are you sure? (Y/N)"
  keys y
  status=$(wait_exit)
  [ "$status" = 0 ] || fail "exit status $status after quitting without saving"
}

# Writes the label file NAME from the main menu and back, and compares it
# with the file WANT when one is given.
write_labels() {
  keys p
  wait_for "PRINT LABELS MENU"
  keys w
  wait_for "Enter name of output label file."
  keys -l "$1"; keys Enter
  wait_for "labels written to $1"
  keys Enter
  wait_for "PRINT LABELS MENU"
  keys r
  wait_for "LABRIX MAIN MENU"
  [ -f "$WORK/$1" ] || fail "no label file was written"
  [ -z "${2:-}" ] || cmp "$2" "$WORK/$1" || {
    od -c "$WORK/$1" | head -40 >&2
    fail "the label file $1 differs from $2"
  }
}

# Types one QSO a call into the entry form, from the main menu and back:
# the call, QSO 1's seven fields, then down to the comment and through
# OK, which stores it.
enter_qsos() {
  keys e
  wait_for "OK? (Y/N):"
  local call f
  for call in "$@"; do
    keys -l "$call"; keys Enter
    for f in 5 jan 24 1234 14 cw 599; do keys -l "$f"; keys Enter; done
    keys Down Down Enter Enter
  done
  keys Escape
  wait_for "LABRIX MAIN MENU"
}

# Quits from the main menu with saving; the program must end with 0.
quit_save() {
  local status
  keys q
  wait_for "Save changes? (Y/N)"
  keys y
  status=$(wait_exit "${1:-10}")
  [ "$status" = 0 ] || fail "exit status $status after saving"
}
