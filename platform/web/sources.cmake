# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the platform in a browser's page, built with emscripten in place of the desktop's
# (platform/sources.cmake): the canvas and its WebGL context, the keys and sizes the page's
# script hands the game, the browser's frames, pictures decoded by stb_image, and OpenGL 1.1
# drawn through WebGL. The few functions of SDL 1.2 that the game calls are the page's own;
# emscripten's SDL library is not used. The headers are the desktop's; X11, EGL and OpenGL
# off screen have no place in a page. The page itself and its script are in cmake/web.cmake.
target_sources(valdrun_platform PRIVATE
  platform/web/hevents.cpp
  platform/web/hfixedfunction.cpp
  platform/web/hframeloop.cpp
  platform/web/hpicturefile.cpp
  platform/web/hscreen.cpp
  platform/web/hsdl.cpp
)

# Emscripten's SDL 1.2 headers for the game's types and key symbols, never the machine's,
# with the declaration they lack (platform/web/sdl/SDL.h).
target_include_directories(valdrun_platform BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/platform/web/sdl)
# Debian's stb_image (libstb-dev), a header that holds the decoder itself.
target_include_directories(valdrun_platform SYSTEM PRIVATE /usr/include/stb)

# OpenGL 1.1 and the few functions of GLU that the game uses (gluPerspective, gluLookAt) are
# the page's own, drawn through WebGL (platform/web/hfixedfunction.cpp).
add_library(OpenGL::GLU INTERFACE IMPORTED)
