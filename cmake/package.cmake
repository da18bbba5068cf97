# The Debian package, made by CPack from what cmake --install puts under /usr, with the programs
# of bin/ in games/ as Debian has them (see package-games.cmake):
#   cpack -G DEB     (in the build folder; tools/package.sh does it all from a clean tree)
# gives valdrun_VERSION_ARCH.deb. The dependencies are what dpkg-shlibdeps finds the installed
# programs need; none are typed here. Debian also asks for a copyright file and a changelog in
# share/doc/valdrun/, which are installed with the rest.
set(VALDRUN_MAINTAINER "The Valdrun developers <valdrun@users.noreply.github.com>" CACHE STRING
  "Who answers for the package, as its Maintainer field names them")

set(VALDRUN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/valdrun)
valdrun_gzip(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${VALDRUN_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valdrun)
set(CPACK_PACKAGE_VENDOR "The Valdrun developers")
set(CPACK_PACKAGE_CONTACT "${VALDRUN_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build's own debugging symbols stay out of what players install.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-games.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VALDRUN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VALDRUN_MAINTAINER}")
# Directories 0755 and files as installed, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "two-player 3D arcade duel in space
Two spaceships face each other across a plane in front of a starry backdrop.
Each flies with inertia, bounces off the other and fires spinning shots
sideways; every hit takes 5 of its 100 hit points. Two people share one
keyboard, one person plays the computer pilot, or two computer pilots play
each other.

The package also holds valdrun-model, which shows a model as the game reads
it, for the people who make the game's ships, shots and logo.")

include(CPack)
