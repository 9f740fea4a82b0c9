#!/usr/bin/env bash
# The Debian package of this build: its name, its dependencies, its
# contents, and the program run from it unpacked into a scratch root.
# $1 the binary, $2 the source tree, $3 the build directory.
. "$2/tests/e2e/lib.sh" "$1" "$2"
build=$3

"$CPACK" -G DEB --config "$build/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
debs=("$WORK"/pkg/*.deb)
[ ${#debs[@]} = 1 ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "labrix_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package named $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6 libstdc++6 libcairo2 fonts-dejavu-core; do
  grep -q "\b$lib\b" <<<"$depends" || fail "$lib not among the dependencies: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expect=(./usr/bin/labrix ./usr/share/man/man1/labrix.1.gz ./usr/share/labrix/BUREAU.LST
  ./usr/share/labrix/SHEETS.LST ./usr/share/doc/labrix/MANUAL.md
  ./usr/share/doc/labrix/copyright ./usr/share/doc/labrix/changelog.Debian.gz)
for pic in $(grep -o '](screens/[^)]*\.svg)' "$SOURCE_DIR/docs/MANUAL.md" | sed 's/^](//; s/)$//' | sort -u); do
  expect+=("./usr/share/doc/labrix/$pic")
done
for f in "${expect[@]}"; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
[ "$(grep -c '^\./usr/bin/.' <<<"$contents")" = 1 ] || fail "more than labrix in usr/bin: $contents"

root=$WORK/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
cmp -s "$root/usr/share/labrix/BUREAU.LST" "$SOURCE_DIR/data/BUREAU.LST" ||
  fail "the packaged bureau list is not the shipped one"
zgrep -qF "/usr/share/doc/labrix/MANUAL.md" "$root/usr/share/man/man1/labrix.1.gz" ||
  fail "the packaged man page does not name the installed manual"

zcat "$root/usr/share/doc/labrix/changelog.Debian.gz" | head -1 | grep -qF "labrix ($version)" ||
  fail "the Debian changelog is not of version $version"
"$root/usr/bin/labrix" --help </dev/null | grep -qF "/usr/share/doc/labrix/MANUAL.md" ||
  fail "the installed labrix --help does not name the installed manual"

version_out=$("$root/usr/bin/labrix" --version </dev/null) || fail "the installed labrix --version failed"
case $version_out in "LABRIX "*) ;; *) fail "the installed labrix --version says: $version_out" ;; esac
[ "$version_out" = "$("$LBX_BINARY" --version </dev/null)" ] || fail "the installed program is another version"

# The installed program with the installed bureau list.
mkdir "$WORK/qsl"
start_shell 'unset LBXPATH; cd qsl && exec "$WORK/root/usr/bin/labrix"'
to_menu
keys q   # no calls: ends at once
[ "$(wait_exit)" = 0 ] || fail "the installed program did not end with 0"
