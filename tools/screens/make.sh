#!/usr/bin/env bash
# Makes the pictures of the manual again: builds the screens tool and lets
# it play LABRIX's screens into docs/screens/*.svg.  Run it after changing
# a screen, then look at the pictures and commit them.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/deps.sh" test
dir="$top/build/screens"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" -j "$(nproc)" --target screens >/dev/null
rm -f "$top"/docs/screens/*.svg
"$dir/tools/screens/screens" "$top/docs/screens" "$top"
