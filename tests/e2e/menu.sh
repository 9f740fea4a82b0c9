# The main menu of the real binary at 80x25: the highlight follows the
# arrow keys with wrap-around at both ends, and Q quits with code 0.
. "$(dirname "$0")/lib.sh" "$@"

items=("Enter QSO information" "Print labels" "Import data" "List and change calls" "Quit LABRIX")

# True when TEXT is on screen on a light grey background (the highlight);
# tmux writes the colour changes just ahead of it.
on_grey() { screen -e | grep -qE $'47m(\e\\[[0-9;]*m)*'"$1"; }

# True when item $1 of the main menu is the one highlighted.
highlighted() {
  local i
  for i in 0 1 2 3 4; do
    if [ "$i" = "$1" ]; then
      on_grey "${items[$i]}" || return 1
    else
      on_grey "${items[$i]}" && return 1
    fi
  done
  return 0
}

expect_highlight() {
  poll 10 highlighted "$1" || fail "item $1 (${items[$1]}) is not the one highlighted"
}

start
to_menu
wait_for "Press first letter to select, or highlight with arrow keys and <ENTER>"
[ "$(screen | sed -n 10p)" = "                        Enter QSO information" ] || fail "the first item is not at column 25, row 10"
[ "$(screen | sed -n 16p)" = "                        List and change calls" ] || fail "the new item is not at column 25, row 16"
[ "$(screen | sed -n 18p)" = "                        Quit LABRIX" ] || fail "the last item is not at column 25, row 18"

expect_highlight 0
keys Down
expect_highlight 1
keys Down
expect_highlight 2
keys Up
expect_highlight 1
keys Up
expect_highlight 0
keys Up
expect_highlight 4
keys Down
expect_highlight 0
keys Left
expect_highlight 4
keys Right
expect_highlight 0
on_grey "LABRIX MAIN MENU" && fail "the title is highlighted"

keys Q
[ "$(wait_exit)" = 0 ] || fail "Q did not end the program with status 0"
echo "menu ok"
