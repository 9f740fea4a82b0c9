# Signals from outside: SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program with
# 128 + the signal and the terminal as it was; after a crash signal the
# terminal is given back too.  The pane's shell then reads a line, which
# only works when echo and line editing are back.
. "$(dirname "$0")/lib.sh" "$@"

script='stty -g > tty.before
"$LABRIX"
echo "EXIT=$?"
if stty -g | cmp -s - tty.before; then echo TTY=same; else echo TTY=changed; fi
read line
echo "GOT=$line"'

# Sends signal $1 to the binary waiting at the banner and prints its exit
# status; $2 is stop or crash.
run_with() {
  start_shell "$script"
  wait_for "Press any key to continue."
  kill -s "$1" "$(labrix_pid)"
  wait_for "EXIT=" 15
  wait_for "TTY=" 5
  shows "TTY=same" || fail "SIG$1 left the terminal changed"
  shows "Press any key" && fail "SIG$1: the banner is still there"
  [ "$2" = crash ] || shows "labrix: ended by signal" || fail "SIG$1: no word of the signal"
  keys -l "typed after SIG$1"
  keys Enter
  wait_for "GOT=typed after SIG$1"
  screen | sed -n 's/^EXIT=//p'
}

for case in TERM:143 HUP:129 INT:130 QUIT:131; do
  sig=${case%:*}
  want=${case#*:}
  got=$(run_with "$sig" stop) || exit 1
  [ "$got" = "$want" ] || fail "SIG$sig: exit status $got, not $want"
done

# A crash: the default action (or the sanitizer's report) after the
# terminal is given back; never a clean exit.
for sig in ABRT SEGV; do
  got=$(run_with "$sig" crash) || exit 1
  [ "$got" != 0 ] || fail "SIG$sig ended the program with status 0"
done
echo "signals ok"
