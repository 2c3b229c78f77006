# The player's data: copied next to it on every build (so a build folder runs wherever it is
# moved) and installed beside it under share/badgetrail/.
add_custom_target(btgamedata ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets ${PROJECT_BINARY_DIR}/assets
  COMMENT "Copying the game's assets next to the player"
  VERBATIM)
add_dependencies(badgetrail btgamedata)

include(GNUInstallDirs)
install(TARGETS badgetrail RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/badgetrail/assets)
