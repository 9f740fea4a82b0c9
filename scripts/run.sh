#!/usr/bin/env bash
# Builds LABRIX (installing what is missing) and starts it in the current
# directory with the shipped bureau list.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
cmake -S "$top" -B "$top/build/run" -DCMAKE_BUILD_TYPE=Release -DLBX_TESTS=OFF >/dev/null
cmake --build "$top/build/run" -j "$(nproc)" >/dev/null
export LBXPATH=${LBXPATH:-$top/data}
exec "$top/build/run/src/labrix" "$@"
