#!/usr/bin/env bash
# Builds the Debian package of LABRIX (installing what is missing) as
# build/deb/labrix_<version>-<release>_<arch>.deb; install it with
#   sudo apt install ./build/deb/labrix_*.deb
# The package's maintainer is LBX_MAINTAINER ("Name <address>"), else
# DEBFULLNAME and DEBEMAIL, else a placeholder at example.org.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/deb
"$top/scripts/deps.sh" package
maintainer=()
[ -n "${LBX_MAINTAINER:-}" ] && maintainer=("-DLBX_MAINTAINER=$LBX_MAINTAINER")
cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DLBX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  "${maintainer[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/labrix_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/labrix_*.deb
