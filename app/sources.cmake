# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the application shell, part of the game's own library (valdrun_game).
target_sources(valdrun_game PRIVATE
  app/happlication.cpp
  app/hdigest.cpp
  app/hdisplay.cpp
  app/heventdispatch.cpp
  app/hgameframes.cpp
  app/hsettings.cpp
  app/hsoundcues.cpp
)
