# Sources of the application shell, added to the game's core library.
target_sources(valdrun_core PRIVATE
  app/happlication.cpp
  app/hdisplay.cpp
  app/hmainloop.cpp
  app/hsettings.cpp
)
