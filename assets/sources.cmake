# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the assets folder (valdrun_assets), above the platform.
target_sources(valdrun_assets PRIVATE
  assets/h3dsreader.cpp
  assets/hglstate.cpp
  assets/hmodel.cpp
  assets/hpicturerows.cpp
  assets/htexturestore.cpp
)
