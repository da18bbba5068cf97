# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the assets folder: the bottom layer (valdrun_assets).
target_sources(valdrun_assets PRIVATE
  assets/h3dsreader.cpp
  assets/hmodel.cpp
  assets/hpicturerows.cpp
  assets/htexturestore.cpp
  assets/hvector.cpp
)
