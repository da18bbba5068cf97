# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a page for a browser, built with emscripten by tools/web.sh. Emscripten makes the
# game's code, valdrun.js and valdrun.wasm, as a factory that starts a new game each time the
# page calls it; tools/web/page.py then makes page/, the folder to put on a web server: the
# page with its own scripts (platform/web/), the code, the data in two packages and the sounds
# in a third, the service worker and what installing the page needs (see page.py).
set_target_properties(valdrun PROPERTIES SUFFIX .js)
target_link_options(valdrun PRIVATE
  -sMODULARIZE=1
  -sEXPORT_NAME=Valdrun
  # The page writes the data files into each game's file system and hands it keys and sizes.
  -sEXPORTED_RUNTIME_METHODS=FS
  -sFORCE_FILESYSTEM=1
  # The page learns of the end of the game (Module.onExit) and offers to play again.
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # Emscripten's smaller allocator; no WebGL extensions, which the game does not use.
  -sMALLOC=emmalloc
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0)

set(VALDRUN_WEB_SOURCES
  ${PROJECT_SOURCE_DIR}/platform/web/valdrun.html
  ${PROJECT_SOURCE_DIR}/platform/web/valdrun-sw.js
  ${PROJECT_SOURCE_DIR}/platform/web/keys.js
  ${PROJECT_SOURCE_DIR}/platform/web/touch.js
  ${PROJECT_SOURCE_DIR}/platform/web/pads.js
  ${PROJECT_SOURCE_DIR}/platform/web/screen.js
  ${PROJECT_SOURCE_DIR}/platform/web/duel.js
  ${PROJECT_SOURCE_DIR}/platform/web/sound.js
  ${PROJECT_SOURCE_DIR}/platform/web/page.js
  ${PROJECT_SOURCE_DIR}/tools/web/page.py
  ${PROJECT_SOURCE_DIR}/tools/artgen/game.py
  ${PROJECT_SOURCE_DIR}/tools/artgen/iconset.py
  ${PROJECT_SOURCE_DIR}/tools/artgen/tds.py
  ${PROJECT_SOURCE_DIR}/app/hdatafiles.h
  ${PROJECT_SOURCE_DIR}/match/controltype.h
  ${PROJECT_SOURCE_DIR}/packaging/icons/valdrun-48.png
  ${PROJECT_SOURCE_DIR}/packaging/icons/valdrun-192.png
  ${PROJECT_SOURCE_DIR}/packaging/icons/valdrun-512.png
  ${PROJECT_SOURCE_DIR}/packaging/icons/maskable-512.png)
file(GLOB VALDRUN_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/page/valdrun.html
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/web/page.py ${PROJECT_BINARY_DIR}
    ${PROJECT_BINARY_DIR}/page
  DEPENDS valdrun ${VALDRUN_WEB_SOURCES} ${VALDRUN_DATA_FILES}
  COMMENT "Making the page in page/")
add_custom_target(valdrun_page ALL DEPENDS ${PROJECT_BINARY_DIR}/page/valdrun.html)
