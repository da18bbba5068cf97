# SPDX-License-Identifier: GPL-3.0-or-later
# The platform on a desktop: the window and its OpenGL context through SDL 1.2 with the desktop's
# ways with them (X11, the window manager), its events and keys, its gamepads, its frame loop,
# its sound through SDL_mixer, pictures read with SDL_image, and OpenGL off screen through EGL
# for the tools and tests. The contract they keep is platform/*.h.
target_sources(valdrun_platform PRIVATE
  platform/desktop/hdesktop.cpp
  platform/desktop/hevents.cpp
  platform/desktop/hframeloop.cpp
  platform/desktop/hmixer.cpp
  platform/desktop/hnetduel.cpp
  platform/desktop/hnetseal.cpp
  platform/desktop/hpads.cpp
  platform/desktop/hoffscreen.cpp
  platform/desktop/hpicturefile.cpp
  platform/desktop/hrecording.cpp
  platform/desktop/hwindow.cpp
)

