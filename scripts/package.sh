#!/usr/bin/env bash
# Builds the Debian package of LABRIX (installing what is missing) as
# build/deb/labrix_<version>_<arch>.deb; install it with
#   sudo apt install ./build/deb/labrix_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/deb
"$top/scripts/deps.sh" package
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DLBX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/labrix_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/labrix_*.deb
