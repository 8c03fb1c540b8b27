# SPDX-License-Identifier: GPL-3.0-or-later
# The installed layout, Debian's: the programs in bin/, what only they load or
# start (the simulated card, the crash walker) in a private library folder,
# data below share/; on Windows the package's one folder. Each folder
# installs its own targets with the helpers below.

include(GNUInstallDirs)

# The prefix of the Debian package.
set(QUORVEL_PACKAGE_PREFIX usr)

# Relative to the prefix; the one definition of each folder.
if(WIN32)
  # Windows' layout is the package's one folder (cmake/WindowsPackage.cmake
  # lays it out from these): the programs, DLLs and translations in it (the
  # Start menu starts the program there, where it looks for translations
  # first), the user manual in Doc, where the Help command looks first.
  set(CMAKE_INSTALL_BINDIR .)
  set(QUORVEL_PRIVATE_LIBDIR .)
  set(QUORVEL_TRANSLATIONSDIR .)
  set(QUORVEL_DOCDIR Doc)
  set(QUORVEL_MANDIR man)
else()
  # Debian keeps libraries in the multiarch folder; GNUInstallDirs chooses it
  # only for the prefix /usr at configure time, while the package is laid out
  # below /usr whatever prefix was configured.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(QUORVEL_PRIVATE_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/quorvel")
  else()
    set(QUORVEL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/quorvel")
  endif()
  set(QUORVEL_TRANSLATIONSDIR "${CMAKE_INSTALL_DATADIR}/quorvel/translations")
  # Debian names the documentation folder after the package, in lower case.
  set(QUORVEL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel")
  set(QUORVEL_MANDIR "${CMAKE_INSTALL_MANDIR}")
endif()

# The desktop's names for the program: its AppStream and menu entry ID
# (reverse DNS of the project's address) and its icon in the icon theme.
set(QUORVEL_APP_ID org.example.quorvel)
set(QUORVEL_DESKTOP_ICON quorvel)

# The program finds its installed files relative to its own directory, so a
# package unpacked anywhere (or installed under another prefix) works.
foreach(kind PRIVATE_LIBDIR TRANSLATIONSDIR DOCDIR)
  file(RELATIVE_PATH QUORVEL_PROGRAM_TO_${kind}
    "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${QUORVEL_${kind}}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in ${CMAKE_BINARY_DIR}/generated/InstallLayout.h @ONLY)
add_library(quorvel_install_layout INTERFACE)
target_include_directories(quorvel_install_layout INTERFACE ${CMAKE_BINARY_DIR}/generated)

# quorvel_install_program(<target>...): a program a user starts, in bin/.
function(quorvel_install_program)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# quorvel_install_private(<target>...): an executable or shared library that
# only the programs start or load, in the private library folder. A shared
# library is not executable (Debian policy).
function(quorvel_install_private)
  install(TARGETS ${ARGN}
    RUNTIME DESTINATION ${QUORVEL_PRIVATE_LIBDIR}
    LIBRARY DESTINATION ${QUORVEL_PRIVATE_LIBDIR}
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
