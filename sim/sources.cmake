# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the sim folder: the simulation layer (valdrun_sim).
target_sources(valdrun_sim PRIVATE
  sim/gbody.cpp
  sim/gcontroller.cpp
  sim/gobject.cpp
  sim/gregistry.cpp
  sim/gscheduler.cpp
  sim/gtimed.cpp
)
