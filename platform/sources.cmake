# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the platform: what the game's programs need of the machine they run on.
target_sources(valdrun_platform PRIVATE
  platform/hoffscreen.cpp
)
