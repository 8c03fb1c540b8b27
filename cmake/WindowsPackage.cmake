# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows zip: quorvel-check.exe, the simulated card hudaq_sim.dll and a
# README for Windows users. The crash report's walker is in the programs
# themselves and uses the system's dbghelp.dll: nothing else to ship.
set(windows_zip ${CMAKE_BINARY_DIR}/Quorvel-${PROJECT_VERSION}-windows-x86_64.zip)
set(windows_zip_dir ${CMAKE_BINARY_DIR}/windows-zip/Quorvel-${PROJECT_VERSION})
set(windows_zip_targets quorvel-check hudaq_sim)
set(windows_zip_files $<TARGET_FILE:quorvel-check> $<TARGET_FILE:hudaq_sim>)
# The folder the zip is packed from.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/windows-zip)
add_custom_command(OUTPUT ${windows_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${windows_zip_files} ${windows_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/README-Windows.txt
          ${windows_zip_dir}/README.txt
  COMMAND ${CMAKE_COMMAND} -E tar cf ${windows_zip} --format=zip Quorvel-${PROJECT_VERSION}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/windows-zip
  DEPENDS ${windows_zip_targets} ${PROJECT_SOURCE_DIR}/doc/README-Windows.txt
  COMMENT "Packing ${windows_zip}"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${windows_zip})
