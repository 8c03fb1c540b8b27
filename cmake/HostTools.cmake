# SPDX-License-Identifier: GPL-3.0-or-later
# The build's own tools (cmake/BuildTools.cmake) as targets of this build.
# Built natively they are ordinary executables; a cross-build makes them
# with this machine's compiler and Qt in a project of their own, so that
# they run here as they do on Linux (the target's programs could run only
# under an emulator, and would draw with other fonts).
include(${CMAKE_CURRENT_LIST_DIR}/BuildTools.cmake)
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(quorvel_host_tools_dir ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(quorvel_host_tools
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host-tools
    BINARY_DIR ${quorvel_host_tools_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    INSTALL_COMMAND ""
    # Rebuilt when a tool's source changes.
    BUILD_ALWAYS ON)
endif()
foreach(tool IN LISTS QUORVEL_BUILD_TOOLS)
  if(CMAKE_CROSSCOMPILING)
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${quorvel_host_tools_dir}/${tool})
    add_dependencies(${tool} quorvel_host_tools)
  else()
    quorvel_add_build_tool(${tool} ${PROJECT_SOURCE_DIR})
    set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  endif()
endforeach()
