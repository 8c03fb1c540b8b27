# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages: a folder of the shipped files (quorvel-check.exe and
# quorvel-conformance.exe, the
# simulated card hudaq_sim.dll, their symbol files for the crash report, a
# README for Windows users and the licence; with the window also quorvel.exe,
# its launcher on the simulated card, the Qt and QCustomPlot DLLs with the
# plugins the window loads, the translations and the user manual, laid out
# as cmake/QuorvelInstall.cmake says), packed as a zip for those who want
# no installer and as an MSI installer (wixl). The crash report's walker is
# in the programs themselves and uses the system's dbghelp.dll: nothing else
# to ship.
set(windows_package_name Quorvel-${PROJECT_VERSION}-windows-x86_64)
set(windows_zip ${CMAKE_BINARY_DIR}/${windows_package_name}.zip)
set(windows_msi ${CMAKE_BINARY_DIR}/${windows_package_name}.msi)
# For one user, below the user's own folder: no administrator needed.
set(windows_user_msi ${CMAKE_BINARY_DIR}/${windows_package_name}-user.msi)
set(windows_stage_dir ${CMAKE_BINARY_DIR}/windows-zip/Quorvel-${PROJECT_VERSION})
set(windows_stage_stamp ${CMAKE_BINARY_DIR}/windows-zip/stage.stamp)
# The installer's identity across versions: an installed older version is
# replaced by a newer one.
set(QUORVEL_MSI_UPGRADE_CODE 7D3C1E52-8A4B-4F0E-9C61-2B5E7F9A0D34)
set(QUORVEL_MSI_MANUFACTURER ${QUORVEL_COMPANY})
# The Start menu's entries, each NAME=FILE of the package's folder, or
# NAME=FILE ARGUMENTS.
set(windows_msi_shortcuts "Licence (GPL-3.0-or-later)=COPYING.txt" "Read me=README.txt")

# The programs and DLLs built here, each with its symbol file.
set(windows_stage_targets quorvel-check quorvel-conformance hudaq_sim)
if(QUORVEL_WITH_QT)
  list(APPEND windows_stage_targets quorvel quorvel-start quorvel-simulated quorvel-crashnotice)
endif()
set(windows_stage_files)
foreach(target IN LISTS windows_stage_targets)
  list(APPEND windows_stage_files $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.sym)
endforeach()
set(windows_stage_commands
  COMMAND ${CMAKE_COMMAND} -E copy ${windows_stage_files} ${windows_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/README-Windows.txt ${windows_stage_dir}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/COPYING ${windows_stage_dir}/COPYING.txt)
set(windows_stage_depends ${windows_stage_targets} ${PROJECT_SOURCE_DIR}/doc/README-Windows.txt
  ${PROJECT_SOURCE_DIR}/COPYING)
# windows_stage_into(FOLDER FILE...): FILEs into FOLDER of the package.
macro(windows_stage_into folder)
  list(APPEND windows_stage_commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage_dir}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${ARGN} ${windows_stage_dir}/${folder})
endmacro()
# windows_stage_stripped(FOLDER FILE...): the same, for DLLs built elsewhere
# (Qt's, QCustomPlot's), without their symbol tables and DWARF: that is 16 MB
# of 42 there, Windows' dbghelp reads neither, and the crash report names
# their functions from the export tables. Resources stay.
macro(windows_stage_stripped folder)
  windows_stage_into(${folder} ${ARGN})
  foreach(file ${ARGN})
    list(APPEND windows_stage_commands
      COMMAND ${CMAKE_STRIP} --strip-all ${windows_stage_dir}/${folder}/$<PATH:GET_FILENAME,${file}>)
  endforeach()
endmacro()

if(QUORVEL_WITH_QT)
  # The DLLs the window links (Qt Print Support for QCustomPlot), and the
  # plugins it loads: the windows platform, the style Qt picks there and the
  # reader of the window's icon.
  find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
  find_package(QCustomPlotQt6 REQUIRED)
  set(qt_dlls)
  foreach(library Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport QCustomPlotQt6::QCustomPlotQt6)
    list(APPEND qt_dlls $<TARGET_FILE:${library}>)
  endforeach()
  windows_stage_stripped(. ${qt_dlls})
  list(APPEND windows_stage_depends ${qt_dlls})
  foreach(plugin Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin Qt6::QICOPlugin)
    windows_stage_stripped($<TARGET_PROPERTY:${plugin},QT_PLUGIN_TYPE> $<TARGET_FILE:${plugin}>)
    list(APPEND windows_stage_depends $<TARGET_FILE:${plugin}>)
  endforeach()
  # Qt's own translations beside the program's, where start-up finds them.
  windows_stage_into(${QUORVEL_TRANSLATIONSDIR} ${QUORVEL_TRANSLATION_FILES} ${QUORVEL_QT_TRANSLATION_FILES})
  windows_stage_into(${QUORVEL_DOCDIR} ${QUORVEL_MANUAL})
  list(APPEND windows_stage_depends quorvel_translations ${QUORVEL_TRANSLATION_FILES}
    quorvel_manual ${QUORVEL_MANUAL})
  get_filename_component(manual_name ${QUORVEL_MANUAL} NAME)
  # The window through its launchers, which start it in the user's folder;
  # a third entry opens that folder.
  list(PREPEND windows_msi_shortcuts "Quorvel=$<TARGET_FILE_NAME:quorvel-start>"
    "Quorvel (simulated card)=$<TARGET_FILE_NAME:quorvel-simulated>"
    "Quorvel folder (frames and logs)=$<TARGET_FILE_NAME:quorvel-start> ${QUORVEL_OPEN_FOLDER_OPTION}"
    "User manual=${QUORVEL_DOCDIR}/${manual_name}")
endif()

# Every shipped .exe and .dll, and the installers, signed when
# QUORVEL_SIGNING_CERTIFICATE names a certificate (cmake/windows-sign.sh).
find_program(QUORVEL_OSSLSIGNCODE osslsigncode REQUIRED)
set(windows_sign /bin/sh ${PROJECT_SOURCE_DIR}/cmake/windows-sign.sh ${QUORVEL_OSSLSIGNCODE} ${PROJECT_NAME})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/windows-zip)
add_custom_command(OUTPUT ${windows_stage_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_stage_dir}
  ${windows_stage_commands}
  COMMAND ${windows_sign} ${windows_stage_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${windows_stage_stamp}
  DEPENDS ${windows_stage_depends}
  COMMENT "Gathering the Windows package's files"
  VERBATIM)
add_custom_target(windows_stage DEPENDS ${windows_stage_stamp})

add_custom_command(OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip Quorvel-${PROJECT_VERSION}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/windows-zip
  DEPENDS ${windows_stage_stamp}
  COMMENT "Packing ${windows_zip}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${windows_zip})

find_program(QUORVEL_WIXL wixl REQUIRED)
# The uninstall entry's icon: the window's.
set(windows_msi_icon ${QUORVEL_ICONS_DIR}/Sendrik.ico)
foreach(scope perMachine perUser)
  if(scope STREQUAL "perUser")
    set(msi ${windows_user_msi})
  else()
    set(msi ${windows_msi})
  endif()
  set(wxs ${CMAKE_BINARY_DIR}/windows-zip/quorvel-${scope}.wxs)
  add_custom_command(OUTPUT ${msi}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/windows-msi.py ${windows_stage_dir}
            ${PROJECT_VERSION} ${QUORVEL_MSI_UPGRADE_CODE} ${QUORVEL_MSI_MANUFACTURER} ${scope}
            ${windows_msi_icon} ${wxs} ${windows_msi_shortcuts}
    COMMAND ${QUORVEL_WIXL} -a x64 -o ${msi} ${wxs}
    COMMAND ${windows_sign} ${msi}
    DEPENDS ${windows_stage_stamp} ${PROJECT_SOURCE_DIR}/cmake/windows-msi.py ${windows_msi_icon}
    COMMENT "Building ${msi}"
    VERBATIM)
endforeach()
add_custom_target(windows_msi ALL DEPENDS ${windows_msi} ${windows_user_msi})
# One target gathers the files: were each package's target to make the stamp
# itself, a parallel build would gather twice at once, one run emptying the
# folder while the other packs it.
add_dependencies(windows_zip windows_stage)
add_dependencies(windows_msi windows_stage quorvel_icons)

if(BUILD_TESTING)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/packaging/windows ${CMAKE_BINARY_DIR}/tests/packaging/windows)
endif()
