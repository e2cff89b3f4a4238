# Run by `cmake --install`: the launcher link in bin/ and the desktop entry,
# whose Exec names the installed program by its absolute path, so that the
# entry works from any prefix. Needs KORVEX_SOURCE_DIR and KORVEX_INSTALL_APPDIR.
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_program "${CMAKE_INSTALL_PREFIX}/${KORVEX_INSTALL_APPDIR}/KORVEXDesktop")

file(MAKE_DIRECTORY "${_root}/bin")
file(REMOVE "${_root}/bin/korvex-desktop")
file(RELATIVE_PATH _target "${CMAKE_INSTALL_PREFIX}/bin" "${_program}")
file(CREATE_LINK "${_target}" "${_root}/bin/korvex-desktop" SYMBOLIC)
message(STATUS "Installing: ${_root}/bin/korvex-desktop -> ${_target}")

# Exec: the path quoted, its reserved characters escaped, then the value's own
# backslash escape and the field-code percent doubled (Desktop Entry spec).
set(_exec "${_program}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\"" "\\\"" _exec "${_exec}")
string(REPLACE "`" "\\`" _exec "${_exec}")
string(REPLACE "$" "\\$" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "%" "%%" _exec "${_exec}")
set(KORVEX_DESKTOP_EXEC "\"${_exec}\"")
configure_file("${KORVEX_SOURCE_DIR}/packaging/linux/korvex-desktop.desktop.in"
               "${_root}/share/applications/korvex-desktop.desktop" @ONLY)
message(STATUS "Installing: ${_root}/share/applications/korvex-desktop.desktop")
