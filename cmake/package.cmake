# The Debian package: cpack -G DEB in a build directory (or
# scripts/package.sh) makes labrix_<version>-<release>_<arch>.deb of
# everything the install puts in place, under /usr, with what Debian asks
# of a package beside it (debpackage.cmake: the copyright, the Debian
# changelog, lintian's overrides, the program stripped as dh_strip
# strips it).  Its
# dependencies are those of the shared libraries the program is linked
# with, found by dpkg-shlibdeps (package dpkg-dev), and the font of the
# PDF label sheets.
#
# The maintainer is the packager's: LBX_MAINTAINER, "Name <address>", or
# when it is not given DEBFULLNAME and DEBEMAIL as Debian's own tools take
# them, or else the placeholder below, which a package given to others
# must not keep.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(lbx_maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(lbx_maintainer_default "LABRIX packager <$ENV{DEBEMAIL}>")
  endif()
else()
  set(lbx_maintainer_default "LABRIX packager <labrix-packager@example.org>")
endif()
set(LBX_MAINTAINER "${lbx_maintainer_default}" CACHE STRING
  "The maintainer of the Debian package, \"Name <address>\"")
if(NOT LBX_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "LBX_MAINTAINER must be \"Name <address>\" with a mail "
    "address at a real domain, not \"${LBX_MAINTAINER}\"")
endif()
set(LBX_DEB_RELEASE 1 CACHE STRING "The Debian revision of the package")
set(LBX_DEB_VERSION "${PROJECT_VERSION}-${LBX_DEB_RELEASE}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME labrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LBX_DEB_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sort QSL cards by bureau and print their labels")
set(CPACK_PACKAGE_DESCRIPTION "LABRIX is a full-screen terminal program for amateur radio operators
who answer QSL cards through the QSL bureaus. Calls are typed in, or
imported from ADIF logs and from the label files of contest logging
programs; each is given the country of its bureau from a bureau list the
operator keeps, and the calls are kept sorted by bureau and call between
runs. Their labels are printed, written to label and comma-delimited
files, or laid out as PDF sheets of adhesive labels.")
set(CPACK_PACKAGE_CONTACT "${LBX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font of the PDF label sheets, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
  ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(LBX_DEB_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(LBX_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
set(LBX_DEB_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set(LBX_DEB_STRIP ${CMAKE_STRIP})
configure_file(${PROJECT_SOURCE_DIR}/cmake/debpackage.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/debpackage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/debpackage.cmake)
include(CPack)
