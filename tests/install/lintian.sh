#!/usr/bin/env bash
# The Debian package of this build as lintian sees it: nothing at the
# default level, and nothing at -I --pedantic either but what a build
# that is not optimised cannot help.  A skip (77) where lintian is not installed.
# $1 the binary, $2 the source tree, $3 the build directory.
. "$2/tests/e2e/lib.sh" "$1" "$2"
build=$3
command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }

"$CPACK" -G DEB --config "$build/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
deb=$(echo "$WORK"/pkg/*.deb)

# lintian warns on stderr when run as root, as CI runs it.
lintian --fail-on error,warning "$deb" >"$WORK/default.txt" 2>"$WORK/lintian.err" ||
  fail "lintian at the default level: $(cat "$WORK/default.txt" "$WORK/lintian.err")"
[ -s "$WORK/default.txt" ] && fail "lintian at the default level: $(cat "$WORK/default.txt")"

# The one tag allowed at -I --pedantic: a build that is not optimised has
# no fortified calls (the package itself is a Release build).
allowed='^$'
case $(grep -s '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt") in
  *=Debug | *=) allowed='hardening-no-fortify-functions' ;;
esac
lintian -I --pedantic "$deb" >"$WORK/pedantic.txt" 2>"$WORK/lintian.err" ||
  fail "lintian -I --pedantic failed: $(cat "$WORK/pedantic.txt" "$WORK/lintian.err")"
left=$(grep -Ev "^[A-Z]: labrix: ($allowed)( |$)" "$WORK/pedantic.txt")
[ -z "$left" ] || fail "lintian -I --pedantic: $left"
exit 0
