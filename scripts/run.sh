#!/usr/bin/env bash
# Builds LABRIX (installing what is missing) and starts it in the current
# directory with the shipped bureau list.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/run
log=$dir/build.log
"$top/scripts/deps.sh" run

# The build's output goes to its log; the terminal shows one line that
# counts up, "Building LABRIX … 42%".
progress() {
  local line
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\] ]] && printf '\rBuilding LABRIX … %3d%%' "${BASH_REMATCH[1]}"
  done
  return 0
}

printf 'Building LABRIX …'
mkdir -p "$dir"
: >"$log"
if ! { cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DLBX_TESTS=OFF &&
  cmake --build "$dir" -j "$(nproc)"; } 2>&1 | progress; then
  printf '\rBuilding LABRIX … failed. The end of %s:\n' "$log" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
printf '\rBuilding LABRIX … done.\n'
export LBXPATH=${LBXPATH:-$top/data}
exec "$dir/src/labrix" "$@"
