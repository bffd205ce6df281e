# Run by `cmake --install`: installs the desktop entry with Exec naming the installed program by
# its absolute path. A desktop drops an entry whose program is not on PATH, and the prefix's bin
# folder (~/.local/bin) often is not. KEEPSNAP_DESKTOP_ENTRY is the entry as the sources hold it.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/bin/keepsnap")
if(NOT program MATCHES "^[A-Za-z0-9/._+,@=:-]+$")
    # A quoted argument, its \ " ` and $ escaped; then every \ doubled, as the entry's strings
    # are escaped once more.
    string(REPLACE "\\" "\\\\" quoted "${program}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    set(program "\"${quoted}\"")
endif()
file(READ "${KEEPSNAP_DESKTOP_ENTRY}" entry)
string(FIND "${entry}" "\nExec=keepsnap\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${KEEPSNAP_DESKTOP_ENTRY} has no line Exec=keepsnap to replace")
endif()
string(REPLACE "\nExec=keepsnap\n" "\nExec=${program}\n" entry "${entry}")
set(destination "$ENV{DESTDIR}${prefix}/share/applications/keepsnap.desktop")
message(STATUS "Installing: ${destination}")
file(WRITE "${destination}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
