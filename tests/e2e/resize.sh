# A terminal smaller than 80x25 shows one message with both sizes and keeps
# the screen, dropping keys, until it is large enough; a larger one shows
# the screen at its top left.
. "$(dirname "$0")/lib.sh" "$@"

start
wait_for "Press any key to continue."
resize 60 20
wait_for "Terminal size too small"
wait_for "Width = 60 Height = 20"
wait_for "LABRIX needs 80 x 25"
keys x  # unseen: dropped
resize 79 25
wait_for "Width = 79 Height = 25"
resize 100 30
wait_for "Press any key to continue."
[ "$(screen | sed -n 2p)" = "                         LABRIX  Version 2.00" ] || fail "the screen is not at the top left"
[ "$(screen | wc -l)" -ge 30 ] || fail "the window did not grow"
keys y
wait_gone "Press any key to continue."
echo "resize ok"
