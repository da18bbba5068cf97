# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the screens folder, part of the game's own library (valdrun_game).
target_sources(valdrun_game PRIVATE
  screens/mmenu.cpp
  screens/mvictory.cpp
)
