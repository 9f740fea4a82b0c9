# A terminal that cannot place its cursor (TERM=dumb): the real binary
# says so on standard error and ends with status 1, the terminal untouched.
. "$(dirname "$0")/lib.sh" "$@"

start_shell 'TERM=dumb "$LABRIX"'
[ "$(wait_exit)" = 1 ] || fail "TERM=dumb did not end with status 1"
wait_for 'labrix: cannot place the cursor on the terminal type "dumb"'
echo "dumb ok"
