# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows build needs beside the sources: GoogleTest built for the
# target, the version resource of the programs, and, when cross-built, Wine
# to run the tests.

enable_language(RC)

# MinGW's C library offers localtime_r and the other re-entrant POSIX time
# functions on request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)
# printf and its kin of the C99 standard (%zu, %lld, %PRIxPTR as on Linux),
# not those of the system's old C run-time.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# A crash report names our source files relative to the source tree, not
# by the folder they were built in on the build machine.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(MINGW)
  # GCC checks a format(printf) attribute against the old run-time's
  # conversions, so %zu would be flagged; the Linux build checks the same
  # formats against the C99 conversions that run here.
  add_compile_options(-Wno-format)
  # The Linux version note's "retain" has no meaning in a PE file (the
  # version resource takes its place there).
  add_compile_options(-Wno-attributes)
endif()

if(CMAKE_CROSSCOMPILING)
  # The header-only libraries of Debian's packages (libcli11-dev,
  # nlohmann-json3-dev) serve the target as well. Only their own folders go
  # on the include path: the host's /usr/include would shadow MinGW's.
  set(quorvel_host_headers ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${quorvel_host_headers})
  foreach(entry CLI11::CLI11:CLI nlohmann_json::nlohmann_json:nlohmann)
    string(REGEX MATCH "[^:]+$" folder ${entry})
    string(REGEX REPLACE ":[^:]+$" "" target ${entry})
    if(NOT EXISTS /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing: scripts/install-deps.sh installs it")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${quorvel_host_headers}/${folder} SYMBOLIC)
    add_library(${target} INTERFACE IMPORTED)
    target_include_directories(${target} INTERFACE ${quorvel_host_headers})
  endforeach()
endif()

# The Qt plugins the window loads, into a folder: Qt looks for them beside
# the program.
function(quorvel_copy_qt_plugins folder)
  foreach(plugins platforms styles imageformats)
    file(COPY ${QUORVEL_WINDOWS_QT}/plugins/${plugins} DESTINATION ${folder}
         FILES_MATCHING PATTERN "*.dll")
  endforeach()
endfunction()

if(QUORVEL_WINDOWS_QT)
  # The Qt and QCustomPlot DLLs and the plugins, beside the programs: as
  # shipped, and for the build's own tools and tests under Wine.
  file(COPY ${QUORVEL_WINDOWS_QT}/bin/ DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
       FILES_MATCHING PATTERN "*.dll")
  quorvel_copy_qt_plugins(${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  # Qt's own translations (its dialogs' buttons), which the Qt of
  # scripts/windows-qt.sh lacks: Debian's of the same Qt version
  # (qt6-translations-l10n), whose files serve every system, beside the
  # program, where start-up looks for them too. qt_<language>.qm loads only
  # with every catalogue it names.
  set(quorvel_qt_translations /usr/share/qt6/translations CACHE PATH "Qt's own translations (.qm)")
  set(QUORVEL_QT_TRANSLATION_FILES)
  foreach(language de)
    foreach(catalogue qt qtbase qtmultimedia)
      list(APPEND QUORVEL_QT_TRANSLATION_FILES ${quorvel_qt_translations}/${catalogue}_${language}.qm)
    endforeach()
  endforeach()
  file(COPY ${QUORVEL_QT_TRANSLATION_FILES} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()

if(CMAKE_CROSSCOMPILING AND BUILD_TESTING)
  # Debian's googletest source package, built with the cross compiler.
  set(quorvel_googletest_source /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${quorvel_googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own code does not build clean with the project's warnings.
  foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -w)
  endforeach()

  # How a Windows program under Wine names a file of this machine: Wine's
  # drive Z: is the root directory. Paths the build bakes into test programs
  # begin with it.
  set(QUORVEL_RUNTIME_PATH_PREFIX "Z:")

  # ctest runs every test program under Wine, in a Wine prefix of this build
  # folder's own.
  find_program(QUORVEL_WINE wine REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix
    ${CMAKE_BINARY_DIR}/bin)
  # The prefix is made now, once, rather than by the first test program
  # (which would then spend half a minute on it).
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit
                  RESULT_VARIABLE wine_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT wine_result EQUAL 0)
    message(FATAL_ERROR "Wine cannot run in ${CMAKE_BINARY_DIR}/wineprefix")
  endif()

  # Wine passes no variable named QT_... on to a program; WINEQT_... reaches
  # it as QT_....
  set(QUORVEL_WINE_QT_OFFSCREEN WINEQT_QPA_PLATFORM=offscreen)

  # Listing a program's tests starts Wine: done by ctest, not by the build,
  # with more time than GoogleTest's five seconds.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  function(gtest_discover_tests)
    _gtest_discover_tests(${ARGV} DISCOVERY_TIMEOUT 120)
  endfunction()
endif()

# The version resource of an executable or DLL, from which the log header
# and the crash report read the file's version (the Windows form of the
# Linux build's version note), and Explorer shows what the file is; a
# program's also carries the application manifest (cmake/application.manifest).
# Every resource names the maker, the product, its version and its licence; FILE_VERSION,
# INTERNAL_NAME and DESCRIPTION are left out of the resource when not given;
# a FILE_VERSION that is not four numbers keeps the numeric version 0.0.0.0.
#   quorvel_version_resource(TARGET [FILE_VERSION text] [INTERNAL_NAME text]
#                            [DESCRIPTION text])
set(QUORVEL_COMPANY "The Quorvel developers")
set(QUORVEL_COPYRIGHT "Copyright (C) 2020-2026 ${QUORVEL_COMPANY}. GPL-3.0-or-later")
function(quorvel_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE_VERSION;INTERNAL_NAME;DESCRIPTION" "")
  set(QUORVEL_RC_FILE_VERSION_NUMBERS "0,0,0,0")
  set(QUORVEL_RC_STRINGS "")
  if(DEFINED arg_FILE_VERSION)
    if(arg_FILE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      set(QUORVEL_RC_FILE_VERSION_NUMBERS
        "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}")
    endif()
    string(APPEND QUORVEL_RC_STRINGS "      VALUE \"FileVersion\", \"${arg_FILE_VERSION}\"\n")
  endif()
  if(DEFINED arg_INTERNAL_NAME)
    string(APPEND QUORVEL_RC_STRINGS "      VALUE \"InternalName\", \"${arg_INTERNAL_NAME}\"\n")
  endif()
  if(DEFINED arg_DESCRIPTION)
    string(APPEND QUORVEL_RC_STRINGS "      VALUE \"FileDescription\", \"${arg_DESCRIPTION}\"\n")
  endif()
  string(APPEND QUORVEL_RC_STRINGS
    "      VALUE \"CompanyName\", \"${QUORVEL_COMPANY}\"\n"
    "      VALUE \"ProductName\", \"${PROJECT_NAME}\"\n"
    "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
    "      VALUE \"LegalCopyright\", \"${QUORVEL_COPYRIGHT}\"\n")
  get_target_property(type ${target} TYPE)
  set(manifest ${PROJECT_SOURCE_DIR}/cmake/application.manifest)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(QUORVEL_RC_FILE_TYPE VFT_DLL)
    set(QUORVEL_RC_MANIFEST "")
  else()
    set(QUORVEL_RC_FILE_TYPE VFT_APP)
    set(QUORVEL_RC_MANIFEST "1 24 \"${manifest}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()

# The window's icon (resources/icons) as the program's icon resource, which
# Explorer and the Start menu show for the file and its shortcuts.
#   quorvel_windows_icon(TARGET)
function(quorvel_windows_icon target)
  set(icon ${QUORVEL_ICONS_DIR}/Sendrik.ico)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.rc)
  file(WRITE ${rc} "1 ICON \"${icon}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  add_dependencies(${target} quorvel_icons)
endfunction()

# A shipped executable or DLL carries no debug information: Windows' dbghelp
# reads no DWARF (and Wine's faults on a large one), and it is most of the
# file. After the link the DWARF goes to <file>.debug in the build (named in
# the file for gdb), the crash report's symbol file <file>.sym is written
# from it (cmake/windows-symbols.py, read by the stack walker), and the file
# is stripped.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(quorvel_windows_symbols target)
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/windows-symbols.py
            ${CMAKE_NM} ${CMAKE_OBJDUMP} ${file}.debug ${file}.sym
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug ${file}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
