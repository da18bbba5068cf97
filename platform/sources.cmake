# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the platform: what the game's programs need of the machine they run on, the
# window and its OpenGL context, the desktop's ways with them, and OpenGL off screen.
target_sources(valdrun_platform PRIVATE
  platform/hdesktop.cpp
  platform/hframeloop.cpp
  platform/hoffscreen.cpp
  platform/hpicturefile.cpp
  platform/hscreen.cpp
)
