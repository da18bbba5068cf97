# Sources of the screens folder, added to the game's core library.
target_sources(valdrun_core PRIVATE
  screens/mmenu.cpp
  screens/mvictory.cpp
)
