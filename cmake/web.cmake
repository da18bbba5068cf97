# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a page for a browser, built with emscripten by tools/web.sh:
#   valdrun.html   the page (platform/web/valdrun.html around emscripten's loader)
#   valdrun.js     the loader, emscripten's SDL 1.2 and its OpenGL emulation
#   valdrun.wasm   the game
#   valdrun.data   the data folder, which the game reads as its working folder
set(VALDRUN_PAGE ${PROJECT_SOURCE_DIR}/platform/web/valdrun.html)
file(GLOB VALDRUN_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)

set_target_properties(valdrun PROPERTIES SUFFIX .html)
target_link_options(valdrun PRIVATE
  --shell-file ${VALDRUN_PAGE}
  # Emscripten's patched HTML minifier in Debian fails on a page; the page is small as it is.
  -sMINIFY_HTML=0
  --preload-file ${PROJECT_SOURCE_DIR}/data@/
  # The page learns of the end of the game (Module.onExit) and says so.
  -sEXIT_RUNTIME=1
  # F1 asks for full screen from the frame after the key's press, inside the short while the
  # browser grants it, not from the browser's own key handler.
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # What a player downloads, made small: emscripten's smaller allocator, and its JavaScript
  # through the closure compiler (tools/web.sh installs it from npm and names it in
  # EM_CLOSURE_COMPILER).
  -sMALLOC=emmalloc
  --closure 1)
set_property(TARGET valdrun APPEND PROPERTY LINK_DEPENDS ${VALDRUN_PAGE} ${VALDRUN_DATA_FILES})
