# The banner of the real binary at 80x25: shown at start-up in the main
# colours, gone after a key.
. "$(dirname "$0")/lib.sh" "$@"

start
wait_for "LABRIX  Version 2.00"
wait_for "Press any key to continue."
[ "$(screen | sed -n 2p)" = "                         LABRIX  Version 2.00" ] || fail "the name line is not where it belongs"
screen | grep -q '^                         Press any key to continue\.$' || fail "the prompt is not in column 26"
# White on blue: the blue background arrives as the terminal's blue.
screen -e | head -2 | grep -qE $'\e\\[([0-9]+;)*44(;[0-9]+)*m' || fail "the banner is not on blue"

keys x
wait_gone "Press any key to continue."
wait_gone "LABRIX  Version 2.00"
echo "banner ok"
