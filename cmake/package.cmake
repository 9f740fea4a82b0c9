# The Debian package: cpack -G DEB in a build directory (or
# scripts/package.sh) makes labrix_<version>_<arch>.deb of everything
# the install puts in place, under /usr.  Its dependencies are those of
# the shared libraries the program is linked with, found by
# dpkg-shlibdeps (package dpkg-dev), and the font of the PDF label sheets.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME labrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sort QSL cards by bureau and print their labels")
set(CPACK_PACKAGE_DESCRIPTION "LABRIX is a full-screen terminal program for amateur radio operators
who answer QSL cards through the QSL bureaus. Calls are typed in or
imported from the label files of contest logging programs, sorted by the
country of their bureau from a bureau list the operator keeps, and
printed as QSL labels or written to label and comma-delimited files.")
set(CPACK_PACKAGE_CONTACT "LABRIX maintainers <labrix@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font of the PDF label sheets, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
