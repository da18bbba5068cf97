# SPDX-License-Identifier: GPL-3.0-or-later
# The network duel's lockstep, the same on every platform: the frames both games play, the
# messages between them, and the frame the game plays from them. Each platform brings the link
# between the two games (platform/desktop/hnetduel.cpp, platform/web/).
target_sources(valdrun_platform PRIVATE
  platform/lockstep/hgivenframe.cpp
  platform/lockstep/hlockstep.cpp
  platform/lockstep/hnetmessage.cpp
)

# The build a network duel plays with: two games of different builds are refused, and told
# only the other's release.
set_source_files_properties(platform/lockstep/hlockstep.cpp PROPERTIES COMPILE_DEFINITIONS
  "VALDRUN_RELEASE=\"Valdrun ${PROJECT_VERSION}\";VALDRUN_PLATFORM=\"${CMAKE_SYSTEM_PROCESSOR}, ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\"")
