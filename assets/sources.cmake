# Sources of the assets folder, added to the game's core library.
target_sources(valdrun_core PRIVATE
  assets/h3dsreader.cpp
  assets/hmodel.cpp
  assets/htexturestore.cpp
  assets/hvector.cpp
)
