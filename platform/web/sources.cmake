# SPDX-License-Identifier: GPL-3.0-or-later
# The platform in a browser's page, built with emscripten in place of the desktop's
# (platform/desktop/): the canvas and its WebGL context, the keys and sizes the page's script
# hands the game, the browser's frames, pictures decoded by stb_image, OpenGL 1.1 drawn
# through WebGL, and sound that the page's script plays through Web Audio. It keeps the same
# contract (platform/*.h); X11, EGL and OpenGL off screen have no place in a page, and neither
# has SDL. The page itself and its script are in cmake/web.cmake.
target_sources(valdrun_platform PRIVATE
  platform/web/hevents.cpp
  platform/web/hfixedfunction.cpp
  platform/web/hframeloop.cpp
  platform/web/hpageduel.cpp
  platform/web/hpicturefile.cpp
  platform/web/hsound.cpp
  platform/web/hwindow.cpp
)

# Debian's stb_image (libstb-dev), a header that holds the decoder itself.
target_include_directories(valdrun_platform SYSTEM PRIVATE /usr/include/stb)

# OpenGL 1.1 and the few functions of GLU that the game uses (gluPerspective, gluLookAt) are
# the page's own, drawn through WebGL (platform/web/hfixedfunction.cpp).
add_library(OpenGL::GLU INTERFACE IMPORTED)
