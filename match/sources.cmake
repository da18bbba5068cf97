# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the match folder, part of the game's own library (valdrun_game).
target_sources(valdrun_game PRIVATE
  match/gbackground.cpp
  match/gcomputerpilot.cpp
  match/gduelreport.cpp
  match/gengine.cpp
  match/gkeyboardarrows.cpp
  match/gkeyboardwasd.cpp
  match/gprojectile.cpp
  match/gship.cpp
  match/gview.cpp
)
