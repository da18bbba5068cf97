# Sources of the match folder, added to the game's core library.
target_sources(valdrun_core PRIVATE
  match/gbackground.cpp
  match/gcomputerpilot.cpp
  match/gengine.cpp
  match/gkeyboardarrows.cpp
  match/gkeyboardwasd.cpp
  match/gprojectile.cpp
  match/gship.cpp
  match/gview.cpp
)
