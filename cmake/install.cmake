# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game for players under the usual layout:
#   bin/valdrun                                  the launcher players start
#   bin/valdrun-model                            the model inspector (tools/model/)
#   libexec/valdrun/valdrun                      the game itself
#   share/games/valdrun/                         the data folder
#   share/applications/ID.desktop                the menu entry
#   share/icons/hicolor/NxN/apps/ID.png          its icon
#   share/metainfo/ID.metainfo.xml               what a software centre shows
#   share/man/man6/valdrun.6                     the manual pages
#   share/man/man1/valdrun-model.1
# ID is the application id below. The Debian package (debian/) puts bin/ in games/, as Debian
# keeps the programs of games. The game reads its settings and data from the folder it runs
# in, so the launcher runs it in a folder of the player's own (see packaging/valdrun.in).
include(GNUInstallDirs)

# One id names the menu entry, its icons and the metainfo, so that a desktop and a software
# centre see them as one application. Changing it renames installed files: keep it.
set(VALDRUN_APP_ID io.github.valdrun.Valdrun)
# The release this tree is. debian/changelog's newest entry says the same (tested).
set(VALDRUN_RELEASE_DATE 2026-12-17)
set(VALDRUN_HOMEPAGE "https://github.com/valdrun/valdrun" CACHE STRING
  "The project's home page, named in the package and the metainfo")
set(VALDRUN_SCREENSHOTS_URL "https://raw.githubusercontent.com/valdrun/valdrun/main/docs" CACHE STRING
  "Where the metainfo's screenshots (the files in docs/) are published")

set(VALDRUN_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/valdrun)
set(VALDRUN_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/games/valdrun)
set(VALDRUN_ICON_SIZES 48 128 192 256 512)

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
configure_file(packaging/valdrun.desktop.in ${CMAKE_CURRENT_BINARY_DIR}/${VALDRUN_APP_ID}.desktop @ONLY)
configure_file(packaging/valdrun.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${VALDRUN_APP_ID}.metainfo.xml @ONLY)

# The manual pages carry the version and date of this release.
foreach(page valdrun.6 valdrun-model.1)
  configure_file(packaging/man/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/man/${page} @ONLY)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

install(TARGETS valdrun RUNTIME DESTINATION ${VALDRUN_GAME_DIR})
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/valdrun-launcher
  DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME valdrun)
install(DIRECTORY data/ DESTINATION ${VALDRUN_SHARE_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VALDRUN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VALDRUN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${VALDRUN_ICON_SIZES})
  install(FILES packaging/icons/valdrun-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VALDRUN_APP_ID}.png)
endforeach()
