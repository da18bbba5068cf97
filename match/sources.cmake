# Sources of the match folder, added to the game's core library.
target_sources(valdrun_core PRIVATE
  match/gengine.cpp
)
