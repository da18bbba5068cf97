# Installs the game for players under the usual layout:
#   bin/valdrun                               the launcher players start
#   libexec/valdrun/valdrun                   the game itself
#   share/valdrun/                            the data folder
#   share/applications/valdrun.desktop        the menu entry
#   share/icons/hicolor/NxN/apps/valdrun.png  its icon
# The game reads its settings and data from the folder it runs in, so the launcher runs it in
# a folder of the player's own (see packaging/valdrun.in).
include(GNUInstallDirs)

set(VALDRUN_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/valdrun)
set(VALDRUN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/valdrun)
set(VALDRUN_ICON_SIZES 48 128 256)

# The launcher finds the game and the data relative to itself, so the installed tree can be
# moved or installed with another --prefix than the one configured; absolute install folders
# are written in as they are.
foreach(what GAME SHARE)
  if(IS_ABSOLUTE ${VALDRUN_${what}_DIR})
    set(VALDRUN_LAUNCH_${what} "${VALDRUN_${what}_DIR}")
  else()
    file(RELATIVE_PATH relative /${CMAKE_INSTALL_BINDIR} /${VALDRUN_${what}_DIR})
    set(VALDRUN_LAUNCH_${what} "$here/${relative}")
  endif()
endforeach()
configure_file(packaging/valdrun.in ${CMAKE_CURRENT_BINARY_DIR}/valdrun-launcher @ONLY)

install(TARGETS valdrun RUNTIME DESTINATION ${VALDRUN_GAME_DIR})
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/valdrun-launcher
  DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME valdrun)
install(DIRECTORY data/ DESTINATION ${VALDRUN_SHARE_DIR})
install(FILES packaging/valdrun.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${VALDRUN_ICON_SIZES})
  install(FILES packaging/icons/valdrun-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME valdrun.png)
endforeach()
