# SPDX-License-Identifier: GPL-3.0-or-later
# The programs the build runs to make its files, each a QtGui program of one
# source file.
set(QUORVEL_BUILD_TOOLS quorvel_draw_icons quorvel_render_manual)
set(quorvel_draw_icons_source resources/icons/drawIcons.cpp)
set(quorvel_render_manual_source doc/renderManual.cpp)

function(quorvel_add_build_tool name source_dir)
  add_executable(${name} ${source_dir}/${${name}_source})
  target_link_libraries(${name} PRIVATE Qt6::Gui)
endfunction()
