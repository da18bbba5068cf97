# Sources of the sim folder, added to the game's core library.
target_sources(valdrun_core PRIVATE
  sim/gbody.cpp
  sim/gcontroller.cpp
  sim/gobject.cpp
  sim/gscheduler.cpp
  sim/gtimed.cpp
)
