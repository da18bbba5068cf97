# Run by CPack on the files staged for the Debian package, before it packs them. Debian keeps
# the programs of a package in the games section in /usr/games (policy 11.11), where
# cmake --install puts them in bin/. The launcher finds the game and its data relative to its
# own folder, and games/ lies as deep under the prefix as bin/, so it runs from there as it is.
set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${prefix}/bin/*")
file(MAKE_DIRECTORY "${prefix}/games")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${prefix}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${prefix}/bin")
