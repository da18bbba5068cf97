# SPDX-License-Identifier: GPL-3.0-or-later
# Sources of the assets folder (valdrun_assets), above the platform; the fuzz targets build the
# same list anew with their own flags (tests/fuzz/).
set(VALDRUN_ASSETS_SOURCES
  ${PROJECT_SOURCE_DIR}/assets/h3dsreader.cpp
  ${PROJECT_SOURCE_DIR}/assets/hglstate.cpp
  ${PROJECT_SOURCE_DIR}/assets/hmodel.cpp
  ${PROJECT_SOURCE_DIR}/assets/hpicturerows.cpp
  ${PROJECT_SOURCE_DIR}/assets/htexturestore.cpp
)
target_sources(valdrun_assets PRIVATE ${VALDRUN_ASSETS_SOURCES})
