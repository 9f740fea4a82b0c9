# Installs the man page, gzipped as man-db reads it (run by cmake --install
# and cpack).  Its SEE ALSO
# names the manual in the source tree; the installed page names the
# installed manual instead, under the prefix of this install.
set(from ".I docs/MANUAL.md\nin the source tree: the LABRIX User's Manual.\n")
file(READ "${LBX_MAN_PAGE}" page)
string(FIND "${page}" "${from}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${LBX_MAN_PAGE} does not name docs/MANUAL.md under SEE ALSO as expected")
endif()
cmake_path(ABSOLUTE_PATH LBX_DOC_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE docs)
cmake_path(ABSOLUTE_PATH LBX_MAN_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE mandir)
string(REPLACE "${from}" ".IR ${docs}/MANUAL.md :\n\
the LABRIX User's Manual, with its pictures in\n\
.IR ${docs}/screens .\n" page "${page}")
# A folder of its own for each destination: installs may run at once.
string(MD5 key "$ENV{DESTDIR}${mandir}")
file(WRITE "${LBX_MAN_WORK}/${key}/labrix.1" "${page}")
# gzip -9n: no name and no time in the header.
execute_process(COMMAND gzip -9n -f "${LBX_MAN_WORK}/${key}/labrix.1" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on the man page")
endif()
file(INSTALL "${LBX_MAN_WORK}/${key}/labrix.1.gz" DESTINATION "${mandir}")
