#!/usr/bin/env bash
# Makes the pictures of the manual again: builds the screens tool and lets
# it play LABRIX's screens into docs/screens/*.svg, and renders the first
# page of the PDFs it wrote into docs/sheet-l7160.png, docs/sheet-covers.png
# and docs/packing.png (poppler's pdftoppm).  Run it after changing
# a screen, then look at the pictures and commit them.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/deps.sh" test
dir="$top/build/screens"
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$dir" -j "$(nproc)" --target screens >/dev/null
rm -f "$top"/docs/screens/*.svg
"$dir/tools/screens/screens" "$top/docs/screens" "$top"
# The first page of the tour's PDF label sheets, without and with cover
# labels, and of the packing list, as the manual shows them.
pdftoppm -png -r 60 -singlefile "$top/docs/screens/sheet.pdf" "$top/docs/sheet-l7160"
pdftoppm -png -r 60 -singlefile "$top/docs/screens/covers.pdf" "$top/docs/sheet-covers"
pdftoppm -png -r 60 -singlefile "$top/docs/screens/packing.pdf" "$top/docs/packing"
rm -f "$top/docs/screens/sheet.pdf" "$top/docs/screens/covers.pdf" "$top/docs/screens/packing.pdf"
